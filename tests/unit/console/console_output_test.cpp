// Console lines written to a real pipe whose reader stops, comes back or leaves.
#include "core/console/console_output.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
