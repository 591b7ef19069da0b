/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The object start()
 * returns carries the child's process id, and the server runs until stop() is called on it, as no
 * destructor does so.
 */
#include "check/own_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "core/product.hpp"

namespace mirvolt::check {
namespace {

constexpr int kStartMs = 10000;
const std::string kMissing =
    "there is no display (DISPLAY is not set) and Xvfb could not be started: install it "
    "(apt-get install xvfb), or run " +
    std::string(core::product::kProgramName) + "-check in a desktop session or under xvfb-run";

}  // namespace

core::Result<OwnDisplay> OwnDisplay::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return core::Error{kMissing};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return core::Error{kMissing};
  }
  if (pid == 0) {
    // Xvfb writes the display number it chose to -displayfd, then serves.
    const int out = dup(fds[1]);  // without close-on-exec
    const std::string fd = std::to_string(out);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // A process group of its own keeps a terminal's Ctrl-C from reaching the server directly.
    setpgid(0, 0);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a child that exits early gives end of file here instead of
  // a full wait.
  close(fds[1]);
  std::string number;
  pollfd watch{fds[0], POLLIN, 0};
  for (;;) {
    // The limit applies to each wait for a byte, not to the whole start.
    const int ready = poll(&watch, 1, kStartMs);
    if (ready < 0 && errno == EINTR) continue;
    char c = 0;
    if (ready <= 0 || read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  OwnDisplay display;
  display.pid_ = pid;
  if (number.empty()) {
    display.stop();
    return core::Error{kMissing};
  }
  // Output of "99" and a newline gives ":99".
  display.name_ = ":" + number;
  return display;
}

void OwnDisplay::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Makes a second call return at once, so a process id the system has reused is not signalled.
  pid_ = -1;
}

}  // namespace mirvolt::check
