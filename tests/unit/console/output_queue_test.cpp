// Console lines waiting for a standard output that nobody reads.
#include "core/console/output_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

// Writes what waits in pieces of at most `chunk` bytes, as a pipe that takes little at a time.
std::string writeAll(OutputQueue& q, std::size_t chunk) {
  std::string out;
  // The loop ends only because consumed() shortens what pending() returns, so a chunk of 0 would
  // take empty pieces and never finish.
  while (!q.pending().empty()) {
    const auto piece = q.pending().substr(0, chunk);
    // The bytes are copied out before consumed() releases them, so the order holds even if the
    // piece is only a view into the queue.
    out += piece;
    q.consumed(piece.size());
  }
  return out;
}

// The bound counts the newline that push() adds: "ab" and "cd" take 3 bytes each, so 6 holds both
// and 5 only the first. With a bound of 6, "cdef" would bring the total to 8 and is dropped, yet
// "g" still fits at 5.
TEST(OutputQueue, WholeLinesWaitUpToTheBoundAndTheRestAreCounted) {
  struct Case {
    const char* name;
    std::size_t bound;
    std::vector<std::string> lines;
    std::string written;
    std::size_t dropped;
  };
  const Case cases[] = {
      {"all fit", 16, {"ab", "cd"}, "ab\ncd\n", 0},
      {"exactly at the bound", 6, {"ab", "cd"}, "ab\ncd\n", 0},
      {"a line past the bound is dropped whole", 5, {"ab", "cd"}, "ab\n", 1},
      {"a later short line still fits", 6, {"ab", "cdef", "g"}, "ab\ng\n", 1},
      {"a line longer than the bound", 4, {"abcdef"}, "", 1},
      {"empty lines count", 2, {"", "", ""}, "\n\n", 1},
  };
  for (const auto& c : cases) {
    OutputQueue q(c.bound);
    for (const auto& line : c.lines) q.push(line);
    EXPECT_EQ(writeAll(q, 1), c.written) << c.name;
    EXPECT_EQ(q.takeDropped(), c.dropped) << c.name;
    // Taking the count resets it to zero.
    EXPECT_EQ(q.takeDropped(), 0u) << c.name << ": the count is reported once";
  }
}

TEST(OutputQueue, WrittenBytesMakeRoomAgainAndNothingIsReordered) {
  // Two lines of 4 bytes fill the bound exactly, so both pushes succeed only if the round before
  // gave back all its room.
  OutputQueue q(8);
  std::string out;
  for (int round = 0; round < 100; ++round) {
    const std::string line = std::to_string(round % 10) + "xy";
    ASSERT_TRUE(q.push(line)) << round;
    ASSERT_TRUE(q.push(line)) << round;
    // A partial write leaves the rest of a line first in the queue.
    const auto piece = q.pending().substr(0, 5);
    out += piece;
    q.consumed(piece.size());
    // The 5 bytes above were the first line and one byte of the second, which leaves 3 here.
    out += writeAll(q, 3);
  }
  std::string expected;
  for (int round = 0; round < 100; ++round)
    expected += std::to_string(round % 10) + "xy\n" + std::to_string(round % 10) + "xy\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(q.takeDropped(), 0u);
}

TEST(OutputQueue, DiscardCountsTheLinesNotYetWhollyWritten) {
  OutputQueue q(64);
  q.push("one");
  q.push("two");
  q.push("three");
  q.consumed(5);  // "one\n" and part of "two"
  q.discard();
  EXPECT_TRUE(q.pending().empty());
  // "two" counts as dropped although its first byte was written; "one" does not.
  EXPECT_EQ(q.takeDropped(), 2u);
  EXPECT_TRUE(q.push("four"));
  EXPECT_EQ(q.pending(), "four\n");
}

TEST(OutputQueue, DroppedReportNamesTheCount) {
  EXPECT_EQ(droppedLinesReport(1),
            "mirvolt: 1 console line was dropped while standard output was not being read");
  EXPECT_EQ(droppedLinesReport(1200),
            "mirvolt: 1200 console lines were dropped while standard output was not being read");
}

}  // namespace
}  // namespace mirvolt::core
