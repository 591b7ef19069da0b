#include "core/console/error_drain.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/console/console_output.hpp"
#include "core/console/error_lines.hpp"

namespace mirvolt::core {
namespace {

// What waits for a real standard error that is not being read: a few hundred lines.
constexpr std::size_t kWaitingBytes = 64 * 1024;

std::string unreadReport(std::size_t dropped) {
  return droppedErrorLinesReport(dropped, "while it was not being read");
}

ErrorLineFilter::Time now() {
  return std::chrono::duration_cast<ErrorLineFilter::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

class Drain {
 public:
  Drain(int pipe, int wake, int wakeWrite, int realError)
      : pipe_(pipe),
        wake_(wake),
        wakeWrite_(wakeWrite),
        realFd_(realError),
        output_(realError, kWaitingBytes, &unreadReport) {}

  // The drain thread's loop, for the rest of the process.
  void run() {
    for (;;) {
      pollfd fds[3] = {{pipeOpen_ ? pipe_ : -1, POLLIN, 0},
                       {wake_, POLLIN, 0},
                       {waiting_ ? realFd_ : -1, POLLOUT, 0}};
      int timeout = -1;
      if (const auto due = filter_.nextTick())
        timeout = static_cast<int>(std::max<long long>(0, (*due - now()).count()) + 1);
      // A failed poll (interrupted, short of memory) is tried again: the pipe must go on
      // being read.
      if (poll(fds, 3, timeout) < 0) continue;
      if (fds[0].revents) readAll();
      if (fds[2].revents) waiting_ = output_.writable() == ConsoleOutput::Next::WaitForWritable;
      show(filter_.tick(now()));
      if (fds[1].revents) flushRequested();
    }
  }

  // Called on another thread: waits, a bounded while, until the drain has taken everything
  // written before the call.
  void flush() {
    std::unique_lock lock(mutex_);
    const unsigned ticket = ++requested_;
    const char byte = 0;
    if (::write(wakeWrite_, &byte, 1) != 1) return;
    done_.wait_for(lock, std::chrono::seconds(2), [&] { return flushed_ >= ticket; });
  }

 private:
  // What the pipe holds now, up to 1 MiB: it is non-blocking, so this ends when it is empty,
  // and under a flood that never lets it empty the loop still gets back to the real standard
  // error.
  void readAll() {
    char buffer[64 * 1024];
    for (int reads = 0; reads < 16;) {
      const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
      if (n > 0) {
        show(filter_.feed({buffer, static_cast<std::size_t>(n)}, now()));
        ++reads;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Every writing end closed (descriptor 2 was closed): nothing more will come.
      if (n == 0) pipeOpen_ = false;
      return;
    }
  }

  void show(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      waiting_ = output_.write(line) == ConsoleOutput::Next::WaitForWritable;
  }

  void flushRequested() {
    char bytes[64];
    while (::read(wake_, bytes, sizeof bytes) > 0) {
    }
    readAll();
    show(filter_.finish(now()));
    output_.flush();
    std::lock_guard lock(mutex_);
    flushed_ = requested_;
    done_.notify_all();
  }

  int pipe_;
  int wake_;
  int wakeWrite_;
  int realFd_;
  bool pipeOpen_ = true;
  ErrorLineFilter filter_;
  ConsoleOutput output_;
  bool waiting_ = false;  // lines wait for the real standard error to become writable
  std::mutex mutex_;
  std::condition_variable done_;
  unsigned requested_ = 0;
  unsigned flushed_ = 0;
};

Drain* drain = nullptr;

// A pipe whose ends no started process inherits, and whose reading end never blocks.
bool privatePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

bool drainStandardError() {
  if (drain) return true;
  // With no standard error there is nothing to keep apart (and a pipe would take descriptor 2).
  if (fcntl(STDERR_FILENO, F_GETFD) < 0) return false;
  int lines[2], wake[2];
  if (!privatePipe(lines)) return false;
  if (!privatePipe(wake)) {
    close(lines[0]);
    close(lines[1]);
    return false;
  }
  fcntl(wake[1], F_SETFL, fcntl(wake[1], F_GETFL) | O_NONBLOCK);
  // The real standard error stays open for the drain alone: no process started later has it.
  const int real = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (real < 0) {
    for (const int fd : {lines[0], lines[1], wake[0], wake[1]}) close(fd);
    return false;
  }
  // A reader of the real standard error that has left makes write() fail with EPIPE rather
  // than end the program.
  signal(SIGPIPE, SIG_IGN);
  auto* made = new Drain(lines[0], wake[0], wake[1], real);  // lives as long as the process
  try {
    std::thread([made] { made->run(); }).detach();
  } catch (const std::system_error&) {
    delete made;
    for (const int fd : {lines[0], lines[1], wake[0], wake[1], real}) close(fd);
    return false;
  }
  // From here on descriptor 2 is the pipe's writing end; dup2 leaves it without close-on-exec,
  // so every process started inherits it as its standard error.
  dup2(lines[1], STDERR_FILENO);
  close(lines[1]);
  drain = made;
  return true;
}

void flushStandardError() {
  if (drain) drain->flush();
}

}  // namespace mirvolt::core
