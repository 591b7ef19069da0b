// The host page's console lines on their way to standard output, which may be a pipe or a
// terminal nobody is reading (a stopped terminal, a stuck log pipe). Lines wait here, whole,
// until the descriptor takes them; past the bound a line is dropped and counted rather than
// letting the queue, or a blocking write, hold up the window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvolt::core {

class OutputQueue {
 public:
  /// The most bytes of whole lines (newlines included) that may wait at once.
  explicit OutputQueue(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  /// Queues the line followed by a newline; returns false, and counts the line as dropped,
  /// when it does not fit in what is left of the bound.
  bool push(std::string_view line);
  /// The bytes to write next; empty when nothing waits.
  [[nodiscard]] std::string_view pending() const;
  /// The first n bytes of pending() have been written.
  void consumed(std::size_t n);
  /// Forgets everything that waits (the descriptor is gone); the lines count as dropped.
  void discard();
  /// The number of lines dropped since the last call.
  std::size_t takeDropped();

 private:
  std::string buffer_;
  std::size_t written_ = 0;  // bytes at the front of buffer_ already written
  std::size_t lines_ = 0;    // whole lines in buffer_ not yet fully written
  std::size_t maxBytes_;
  std::size_t dropped_ = 0;
};

/// The standard-error line that says how many console lines were dropped.
[[nodiscard]] std::string droppedLinesReport(std::size_t dropped);

}  // namespace mirvolt::core
