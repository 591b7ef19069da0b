// The host page's console lines on their way to a descriptor (standard output) that may stop
// taking them. Lines wait in the bounded queue (output_queue.hpp); a write happens only after
// poll() has said the descriptor is writable and takes at most PIPE_BUF bytes, which a pipe
// that reports itself writable accepts at once, so a reader that stops never stops the event
// loop. The descriptor's own flags are left alone, as it may be shared with the terminal or
// the shell that started the program. The backend's only part is to watch the descriptor
// while lines wait (a GLib fd source, a dispatch write source) and to call writable() then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/console/output_queue.hpp"

namespace mirvolt::core {

class ConsoleOutput {
 public:
  /// Whether lines still wait for the descriptor after a call.
  enum class Next { Done, WaitForWritable };

  /// Says in one line how many lines were dropped.
  using DropReport = std::string (*)(std::size_t dropped);

  /// Lines go to `fd`; the line saying how many were dropped goes to `reportFd`.
  ConsoleOutput(int fd, int reportFd, std::size_t maxBytes);
  /// Lines go to `fd`, and so does the line saying how many were dropped: it is queued once
  /// what waited has gone out, so that writing it never waits either.
  ConsoleOutput(int fd, std::size_t maxBytes, DropReport report);

  /// Queues one line (a newline is added) and, unless lines already wait for the descriptor,
  /// writes what it takes now. Nothing is queued once the descriptor is gone.
  Next write(std::string_view line);
  /// The descriptor has become writable: writes what it takes.
  Next writable();
  /// One last attempt, without waiting, to write what is queued: called as the program ends.
  void flush() { writeWhatItTakes(); }

 private:
  Next writeWhatItTakes();

  OutputQueue queue_;
  int fd_;
  int reportFd_;  // -1: the report is queued on fd_
  DropReport report_ = &droppedLinesReport;
  bool waiting_ = false;  // the descriptor took less than waits; the backend watches it
  bool gone_ = false;     // the descriptor is closed or its reader has left
};

/// The process's standard output, with the drop report on standard error. The first call
/// ignores SIGPIPE, so that a reader that has left makes write() fail with EPIPE instead of
/// ending the program.
ConsoleOutput& standardOutput();

}  // namespace mirvolt::core
