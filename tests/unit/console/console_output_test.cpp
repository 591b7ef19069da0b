// Console lines written to a real pipe whose reader stops, comes back or leaves.
#include "core/console/console_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace mirvolt::core {
namespace {

using Next = ConsoleOutput::Next;

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
    fcntl(read, F_SETFL, fcntl(read, F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  // Everything the reader can take now.
  std::string drain() const {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(read, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  // Fills the pipe as a reader that has stopped leaves it; returns how many bytes went in.
  std::size_t fill() const {
    const int flags = fcntl(write, F_GETFL);
    fcntl(write, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, '.');
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::write(write, block.data(), block.size())) > 0)
      total += static_cast<std::size_t>(n);
    fcntl(write, F_SETFL, flags);
    return total;
  }
};

// Whether the process waits in the kernel in a write() to `fd`: asleep, in that system call.
bool waitsInWrite(pid_t pid, int fd) {
  std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(statFile)), {});
  const auto name = stat.rfind(')');
  if (name == std::string::npos || stat.size() < name + 3 || stat[name + 2] != 'S') return false;
  std::ifstream syscallFile("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string firstArgument;
  syscallFile >> number >> firstArgument;
  return number == SYS_write && std::stol(firstArgument, nullptr, 16) == fd;
}

// Runs `writable` in a child process, so that a write that waits for the reader shows as
// such instead of holding up the test: "waits in write", or what the call returned.
std::string inChild(ConsoleOutput& console, int fd) {
  int answer[2];
  EXPECT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    const char said = console.writable() == Next::Done ? 'd' : 'w';
    (void)!::write(answer[1], &said, 1);
    _exit(0);
  }
  close(answer[1]);
  std::string result;
  for (;;) {
    pollfd p{answer[0], POLLIN, 0};
    char said = 0;
    if (poll(&p, 1, 0) == 1 && ::read(answer[0], &said, 1) == 1) {
      result = said == 'd' ? "done" : "waits for writable";
      break;
    }
    if (waitsInWrite(child, fd)) {
      result = "waits in write";
      break;
    }
    sched_yield();
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(answer[0]);
  return result;
}

TEST(ConsoleOutput, AReaderThatTakesAFewBytesAndStopsNeverHoldsUpTheWriter) {
  struct Case {
    const char* name;
    std::size_t taken;  // bytes the reader takes from the full pipe before it stops
  };
  for (const Case c : {Case{"a few bytes", 10}, Case{"a page", 4096}}) {
    SCOPED_TRACE(c.name);
    Pipe out, report;
    ConsoleOutput console(out.write, report.write, 64 * 1024);
    out.fill();
    // Some 20 kB wait, far more than the reader made room for.
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(console.write(std::string(99, 'a' + i % 26)), Next::WaitForWritable) << i;
    std::string taken(c.taken, '\0');
    ASSERT_EQ(::read(out.read, taken.data(), taken.size()), static_cast<ssize_t>(c.taken));
    EXPECT_EQ(inChild(console, out.write), "waits for writable");
  }
}

std::string shortReport(std::size_t dropped) { return std::to_string(dropped) + " dropped"; }

TEST(ConsoleOutput, AStoppedReaderQueuesUpToTheBoundAndHearsOfTheRestOnceItReadsAgain) {
  struct Case {
    const char* name;
    bool reportInLine;  // the report is queued on the descriptor itself
    std::string_view reportOnOut;
    std::string_view reportOnReport;
  };
  const Case cases[] = {
      {"report on another descriptor", false, "",
       "mirvolt: 4 console lines were dropped while standard output was not being read\n"},
      {"report queued after the lines", true, "4 dropped\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe out, report;
    ConsoleOutput console = c.reportInLine ? ConsoleOutput(out.write, 32, &shortReport)
                                           : ConsoleOutput(out.write, report.write, 32);

    ASSERT_EQ(console.write("first"), Next::Done);
    EXPECT_EQ(out.drain(), "first\n");

    const std::size_t filler = out.fill();
    // Six bytes each: five fit in the bound, four are dropped.
    for (int i = 1; i <= 9; ++i)
      EXPECT_EQ(console.write("line" + std::to_string(i)), Next::WaitForWritable) << i;
    EXPECT_EQ(report.drain(), "") << "nothing is reported while the reader is stopped";

    EXPECT_EQ(out.drain().size(), filler);
    EXPECT_EQ(console.writable(), Next::Done);
    EXPECT_EQ(out.drain(), "line1\nline2\nline3\nline4\nline5\n" + std::string(c.reportOnOut));
    EXPECT_EQ(report.drain(), c.reportOnReport);

    EXPECT_EQ(console.write("after"), Next::Done);
    EXPECT_EQ(out.drain(), "after\n");
    EXPECT_EQ(report.drain(), "") << "the count is reported once";
  }
}

TEST(ConsoleOutput, AReaderThatHasLeftIsHarmlessAndNotReported) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);

  struct Case {
    const char* name;
    bool stalledFirst;  // lines were waiting for the reader when it left
  };
  for (const Case c : {Case{"idle", false}, Case{"with lines waiting", true}}) {
    Pipe out, report;
    ConsoleOutput console(out.write, report.write, 32);
    if (c.stalledFirst) {
      out.fill();
      EXPECT_EQ(console.write("waiting"), Next::WaitForWritable) << c.name;
    }
    close(out.read);
    out.read = -1;
    EXPECT_EQ(c.stalledFirst ? console.writable() : console.write("lost"), Next::Done) << c.name;
    EXPECT_EQ(console.write("later"), Next::Done) << c.name;
    EXPECT_EQ(report.drain(), "") << c.name;
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace mirvolt::core
