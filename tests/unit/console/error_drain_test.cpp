// The drain with real descriptors, in a child process so that its standard error is the test's
// to replace: the child writes a flood to descriptor 2 and ends; what its real standard error
// (a pipe the test reads only once the child has ended) received is compared. A child that
// blocks on its standard error does not end by itself: its alarm ends it, and the test fails.
#include "core/console/error_drain.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace mirvolt::core {
namespace {

// The lines received, with the counts of repeats taken out and summed (how often they come
// depends on how long the flood takes): "lines|count".
std::string withCountsSummed(std::string_view received) {
  constexpr std::string_view kCount = "mirvolt: repeated ";
  std::string lines;
  long repeats = 0;
  while (!received.empty()) {
    const std::size_t end = received.find('\n');
    const std::string_view line = received.substr(0, end);
    received.remove_prefix(end == std::string_view::npos ? received.size() : end + 1);
    if (line.starts_with(kCount) && line.ends_with(" more times: same line"))
      repeats += std::stol(std::string(line.substr(kCount.size())));
    else
      lines.append(line).append("\n");
  }
  return lines + "|" + std::to_string(repeats);
}

// Writes the whole text to `fd`, as a program's own write to standard error does.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

TEST(StandardErrorDrain, AFloodNeitherBlocksTheWriterNorReachesTheRealStandardErrorLineByLine) {
  struct Case {
    const char* name;
    bool realErrorFull;  // nobody reads the real standard error, and it holds no more
    std::string_view received;
  };
  const Case cases[] = {
      // The flood's line is shown three times, then counted.
      {"read afterwards", false, "started\nsame line\nsame line\nsame line\nlast\n|99997"},
      {"full and never read", true, "|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int real[2];
    ASSERT_EQ(pipe(real), 0);
    std::size_t filler = 0;
    if (c.realErrorFull) {
      fcntl(real[1], F_SETFL, fcntl(real[1], F_GETFL) | O_NONBLOCK);
      const std::string block(4096, '.');
      ssize_t n;
      while ((n = ::write(real[1], block.data(), block.size())) > 0)
        filler += static_cast<std::size_t>(n);
      fcntl(real[1], F_SETFL, fcntl(real[1], F_GETFL) & ~O_NONBLOCK);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(120);  // a child blocked on its standard error ends here, and the test fails
      dup2(real[1], STDERR_FILENO);
      close(real[0]);
      close(real[1]);
      if (!drainStandardError()) _exit(2);
      writeAll(STDERR_FILENO, "started\n");
      // Some 1.5 MB, far more than any pipe holds.
      for (int i = 0; i < 99999 + 1; ++i) writeAll(STDERR_FILENO, "same line\n");
      writeAll(STDERR_FILENO, "last");  // no newline: shown as the program ends
      flushStandardError();
      _exit(0);
    }
    close(real[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string received;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(real[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
    close(real[0]);
    ASSERT_GE(received.size(), filler);
    EXPECT_EQ(withCountsSummed(received.substr(filler)), c.received);
  }
}

}  // namespace
}  // namespace mirvolt::core
