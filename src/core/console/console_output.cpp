#include "core/console/console_output.hpp"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace mirvolt::core {
namespace {

// About 10,000 lines of a typical length wait while nobody reads.
constexpr std::size_t kStandardOutputBytes = 1024 * 1024;

enum class Ready { Yes, NotNow, Gone };

Ready readyToWrite(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int n;
  do n = poll(&p, 1, 0);
  while (n < 0 && errno == EINTR);
  if (n < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return Ready::Gone;
  return (p.revents & POLLOUT) ? Ready::Yes : Ready::NotNow;
}

}  // namespace

ConsoleOutput::ConsoleOutput(int fd, int reportFd, std::size_t maxBytes)
    : queue_(maxBytes), fd_(fd), reportFd_(reportFd) {}

ConsoleOutput::ConsoleOutput(int fd, std::size_t maxBytes, DropReport report)
    : queue_(maxBytes), fd_(fd), reportFd_(-1), report_(report) {}

ConsoleOutput::Next ConsoleOutput::write(std::string_view line) {
  if (gone_) return Next::Done;
  queue_.push(line);
  if (waiting_) return Next::WaitForWritable;
  return writeWhatItTakes();
}

ConsoleOutput::Next ConsoleOutput::writable() { return writeWhatItTakes(); }

ConsoleOutput::Next ConsoleOutput::writeWhatItTakes() {
  waiting_ = false;
  while (!gone_ && !queue_.pending().empty()) {
    switch (readyToWrite(fd_)) {
      case Ready::NotNow: waiting_ = true; return Next::WaitForWritable;
      case Ready::Gone: gone_ = true; continue;
      case Ready::Yes: break;
    }
    const std::string_view next = queue_.pending();
    const ssize_t n = ::write(fd_, next.data(), std::min<std::size_t>(next.size(), PIPE_BUF));
    if (n > 0) {
      queue_.consumed(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waiting_ = true;
      return Next::WaitForWritable;
    } else if (n < 0 && errno != EINTR) {
      gone_ = true;
    }
  }
  if (gone_) {
    // Nothing can be written any more: what waits is let go and nothing is reported.
    queue_.discard();
    queue_.takeDropped();
    return Next::Done;
  }
  if (const std::size_t dropped = queue_.takeDropped()) {
    if (reportFd_ < 0) {
      // Everything before it has gone out, so the report fits unless the bound is tiny.
      if (queue_.push(report_(dropped))) return writeWhatItTakes();
      queue_.takeDropped();
      return Next::Done;
    }
    const std::string line = report_(dropped) + "\n";
    // Standard error is the diagnostics' stream; one short line there is left to block.
    [[maybe_unused]] const ssize_t n = ::write(reportFd_, line.data(), line.size());
  }
  return Next::Done;
}

ConsoleOutput& standardOutput() {
  static ConsoleOutput* instance = [] {
    signal(SIGPIPE, SIG_IGN);
    return new ConsoleOutput(STDOUT_FILENO, STDERR_FILENO, kStandardOutputBytes);
  }();
  return *instance;
}

}  // namespace mirvolt::core
