// What of standard error reaches the real one: lines cut from bytes, repeats counted, a budget
// of bytes, and the counts shown once a period. Each case is a run of steps at given times and
// everything shown, one line each.
#include "core/console/error_lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

using std::chrono::milliseconds;

// Selects which of the filter's three calls a step makes. Feed passes bytes on, Tick only lets
// time move on, and Finish ends the input, which also brings out an unfinished line and the counts
// still waiting.
enum class Op { Feed, Tick, Finish };

struct Step {
  // A point on the test's own clock, not a delay after the step before: the filter is handed this
  // time, so a case covering 60000 ms runs without waiting. The steps of a case are listed in time
  // order.
  int at;  // milliseconds
  Op op;
  // Only Feed uses this. It is a view, so the text must outlive the step; the cases pass string
  // literals, which do.
  std::string_view bytes = {};
};

Step feed(int at, std::string_view bytes) { return {at, Op::Feed, bytes}; }
Step tick(int at) { return {at, Op::Tick}; }
Step finish(int at) { return {at, Op::Finish}; }

// Budget and repeats wide enough to stay out of the way, and short lines, so a case shows one
// rule; a repeat is counted from the second time.
constexpr ErrorLineLimits kRoomy{.burstBytes = 1000,
                                 .bytesPerSecond = 1000,
                                 .longestLine = 8,
                                 .recentLines = 3,
                                 .period = milliseconds(1000),
                                 .shownBeforeCounting = 1};
// The same, showing a line three times before its repeats are counted.
constexpr ErrorLineLimits kThrice{.burstBytes = 1000,
                                  .bytesPerSecond = 1000,
                                  .longestLine = 8,
                                  .recentLines = 3,
                                  .period = milliseconds(1000),
                                  .shownBeforeCounting = 3};
// Twenty bytes at once, ten more each second.
constexpr ErrorLineLimits kTight{.burstBytes = 20,
                                 .bytesPerSecond = 10,
                                 .longestLine = 80,
                                 .recentLines = 3,
                                 .period = milliseconds(1000),
                                 .shownBeforeCounting = 1};

// Plays the steps against a filter made for this call, so no remembered line, count or spent
// budget passes from one case to the next. The result keeps the order of what was shown but not
// which step showed it.
std::string run(const ErrorLineLimits& limits, const std::vector<Step>& steps) {
  ErrorLineFilter filter(limits);
  std::string shown;
  for (const Step& s : steps) {
    const milliseconds at(s.at);
    // All three calls return the lines to show at that moment, so output from feeding, ticking and
    // finishing is gathered the same way.
    const std::vector<std::string> lines = s.op == Op::Feed   ? filter.feed(s.bytes, at)
                                           : s.op == Op::Tick ? filter.tick(at)
                                                              : filter.finish(at);
    // The filter hands lines back without their newline. Adding one here keeps an empty line
    // visible: feeding "a\nb\n\n" yields three lines and the text "a\nb\n\n".
    for (const std::string& line : lines) shown += line + "\n";
  }
  return shown;
}

TEST(ErrorLineFilter, WhatReachesTheRealStandardError) {
  struct Case {
    const char* name;
    ErrorLineLimits limits;
    std::vector<Step> steps;
    std::string_view shown;
  };
  // Times and sizes sit on the edges of the rules. Under kTight a line such as "line-0001" costs
  // 10 bytes with its newline, so two use up the 20. At 999 ms only 9.99 bytes are back and the
  // third is dropped; its notice falls due at 1999, ahead of the line fed then. That notice is
  // longer than 20 bytes and still appears, whereas a repeat count that doesn't fit is dropped and
  // adds its repeats to the dropped lines. In the flood case, repeats at 400, 400 and 800 make the
  // count of 3 due at 1400, before that step's own lines.
  const Case cases[] = {
      // Lines.
      {"distinct lines as they come", kRoomy, {feed(0, "a\nb\n\n")}, "a\nb\n\n"},
      {"a line waits for its newline", kRoomy, {feed(0, "ab"), feed(5, "c\nd")}, "abc\n"},
      {"the unfinished line is shown at the end", kRoomy, {feed(0, "tail"), finish(5)}, "tail\n"},
      {"a run longer than a line is cut", kRoomy, {feed(0, "0123456789ab\n")}, "01234567\n89ab\n"},
      {"a line of exactly the longest length is one line",
       kRoomy,
       {feed(0, "01234567\n")},
       "01234567\n"},
      {"a cut across two reads", kRoomy, {feed(0, "01234"), feed(1, "56789\n")}, "01234567\n89\n"},
      {"a line of exactly the longest length, its newline in the next read",
       kRoomy,
       {feed(0, "01234567"), feed(1, "\n"), feed(2, "abcd"), feed(3, "efgh"), feed(4, "ij\n")},
       "01234567\nabcdefgh\nij\n"},
      // Repeats.
      {"a repeat is counted and its count shown a period after it came",
       kRoomy,
       {feed(0, "x\nx\nx\n"), tick(999), tick(1000)},
       "x\nmirvolt: repeated 2 more times: x\n"},
      {"two lines in turn, as the engine writes them per call",
       kRoomy,
       {feed(0, "a\nb\na\nb\na\nb\n"), tick(1000)},
       "a\nb\nmirvolt: repeated 2 more times: a\nmirvolt: repeated 2 more times: b\n"},
      {"one repeat",
       kRoomy,
       {feed(0, "x\nx\n"), finish(10)},
       "x\nmirvolt: repeated 1 more time: x\n"},
      {"a count due is shown before the next lines",
       kRoomy,
       {feed(0, "x\n"), feed(900, "x\n"), feed(1000, "x\n"), feed(1900, "y\nx\n"), finish(1950)},
       "x\nmirvolt: repeated 2 more times: x\ny\nmirvolt: repeated 1 more time: x\n"},
      {"a flood shows one count a period",
       kRoomy,
       {feed(0, "x\n"), feed(400, "x\nx\n"), feed(800, "x\n"), feed(1400, "x\nx\n"),
        feed(1900, "x\n"), feed(2400, "x\n"), finish(2500)},
       "x\nmirvolt: repeated 3 more times: x\nmirvolt: repeated 3 more times: x\n"
       "mirvolt: repeated 1 more time: x\n"},
      {"a line is shown three times, then its repeats are counted",
       kThrice,
       {feed(0, "x\nx\nx\nx\nx\n"), tick(1000)},
       "x\nx\nx\nmirvolt: repeated 2 more times: x\n"},
      {"after its count, a line still recent is counted again",
       kThrice,
       {feed(0, "x\nx\nx\nx\n"), feed(900, "x\n"), tick(1000), feed(1500, "x\n"), tick(2500)},
       "x\nx\nx\nmirvolt: repeated 2 more times: x\nmirvolt: repeated 1 more time: x\n"},
      {"a line gone from the recent ones is shown three times again",
       kThrice,
       {feed(0, "x\nx\nx\n"), feed(1000, "x\nx\nx\nx\n"), tick(2000)},
       "x\nx\nx\nx\nx\nx\nmirvolt: repeated 1 more time: x\n"},
      {"a line not seen for a period is shown again",
       kRoomy,
       {feed(0, "x\n"), feed(1000, "x\n"), feed(1999, "x\n"), finish(2000)},
       "x\nx\nmirvolt: repeated 1 more time: x\n"},
      {"no counts, nothing at the end", kRoomy, {feed(0, "x\ny\n"), finish(5000)}, "x\ny\n"},
      {"past the lines remembered, the longest unseen is forgotten",
       kRoomy,
       {feed(0, "a\n"), feed(1, "b\nc\n"), feed(2, "d\na\nd\n"), finish(3)},
       "a\nb\nc\nd\na\nmirvolt: repeated 1 more time: d\n"},
      {"a line whose repeats wait is forgotten last",
       kRoomy,
       {feed(0, "a\na\n"), feed(1, "b\n"), feed(2, "c\nd\n"), finish(3)},
       "a\nb\nc\nd\nmirvolt: repeated 1 more time: a\n"},
      {"a line forgotten with repeats waiting shows its count then",
       kRoomy,
       {feed(0, "a\na\nb\nb\nc\nc\n"), feed(1, "d\n"), finish(2)},
       "a\nb\nc\nmirvolt: repeated 1 more time: a\nd\nmirvolt: repeated 1 more time: b\n"
       "mirvolt: repeated 1 more time: c\n"},
      // The budget.
      {"lines over the budget are dropped and counted",
       kTight,
       {feed(0, "line-0001\nline-0002\nline-0003\nline-0004\n"), tick(1000)},
       "line-0001\nline-0002\nmirvolt: 2 lines of standard error were dropped over its budget\n"},
      {"the budget regains its rate",
       kTight,
       {feed(0, "line-0001\nline-0002\n"), feed(999, "line-0003\n"), feed(1999, "line-0004\n"),
        finish(2000)},
       "line-0001\nline-0002\nmirvolt: 1 line of standard error was dropped over its budget\n"
       "line-0004\n"},
      {"the budget regains no more than its burst",
       kTight,
       {feed(0, "x\n"), feed(60000, "line-0001\nline-0002\nline-0003\n"), finish(60000)},
       "x\nline-0001\nline-0002\nmirvolt: 1 line of standard error was dropped over its budget\n"},
      {"a count over the budget is dropped as the lines it stands for",
       kTight,
       {feed(0, "x\nx\nx\nx\n"), tick(1000)},
       "x\nmirvolt: 3 lines of standard error were dropped over its budget\n"},
  };
  for (const Case& c : cases) {
    // Every row fails at the same EXPECT_EQ, so the trace is what tells which case it was.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.limits, c.steps), c.shown);
  }
}

// Checks the time the filter asks to be called again. A wait starts at the first repeat or drop
// not yet shown and lasts one period: with "a" shown at 5 and repeated at 7, the answer is 1007,
// not 1005.
TEST(ErrorLineFilter, ATickIsDueOnlyWhileACountWaits) {
  struct Case {
    const char* name;
    ErrorLineLimits limits;
    std::vector<Step> steps;
    // An absolute time in milliseconds on the clock of the steps, or nullopt when no count is
    // waiting and no tick is needed.
    std::optional<int> next;
  };
  // The last two rows hold both sides of the due time: a tick at 1005 shows the count and leaves
  // nothing to wait for, while one at 1004 is too early and 1005 still stands.
  const Case cases[] = {
      {"nothing yet", kRoomy, {}, std::nullopt},
      {"lines without repeats", kRoomy, {feed(0, "a\nb\n")}, std::nullopt},
      {"a repeat", kRoomy, {feed(5, "a\n"), feed(7, "a\na\n")}, 1007},
      {"a drop", kTight, {feed(3, "line-0001\nline-0002\nline-0003\n")}, 1003},
      {"counts shown", kRoomy, {feed(5, "a\na\n"), tick(1005)}, std::nullopt},
      {"counts not yet due", kRoomy, {feed(5, "a\na\n"), tick(1004)}, 1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLineFilter filter(c.limits);
    // Shown lines are discarded, since only the state left behind matters here. Anything other
    // than Feed runs as a tick, so a Finish step in these rows would not finish the filter.
    for (const Step& s : c.steps)
      (void)(s.op == Op::Feed ? filter.feed(s.bytes, milliseconds(s.at))
                              : filter.tick(milliseconds(s.at)));
    const std::optional<milliseconds> next = filter.nextTick();
    // Turned into optional<int> to compare with the row's plain number. An empty result stays
    // empty, so "no tick needed" can't pass for a tick due at time 0.
    EXPECT_EQ(next ? std::optional<int>(static_cast<int>(next->count())) : std::nullopt, c.next);
  }
}

}  // namespace
}  // namespace mirvolt::core
