// Restarts of the host page after its web content process ended: three within a sliding minute,
// then the stopped line once, then nothing.
#include "core/notices/recovery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

using namespace std::chrono_literals;
using A = RecoveryAction;
using E = WebProcessEnd;

// One step of a run: when a web content process ended, why, and what the recovery must answer to
// it.
struct Ended {
  // Milliseconds let a row sit just inside the window, as 59999ms does, while values written in
  // seconds or hours convert without loss.
  std::chrono::milliseconds at;  // since the start of the run
  E why;
  A expected;
};

// A whole run for one recovery object. Steps are listed in time order, and each answer depends on
// the steps before it.
struct Case {
  const char* name;
  std::vector<Ended> sequence;
};

class RecoveryTable : public testing::TestWithParam<Case> {};

// The same object handles every step, so restarts counted earlier in the row carry over to later
// ones. Each row starts with a new object and an empty count.
TEST_P(RecoveryTable, DecidesEachEndedProcess) {
  const Case& c = GetParam();
  // Row times are added to a point well past the clock's epoch, so a step at 0ms is not the
  // default time point.
  const auto start = WebProcessRecovery::Clock::time_point{} + 1000h;
  // Declared before the recovery object, whose clock holds a reference to it and must not outlive
  // it.
  std::chrono::milliseconds now{0};
  WebProcessRecovery recovery([&] { return start + now; });
  for (std::size_t i = 0; i < c.sequence.size(); ++i) {
    // The clock has to be moved before the call, so that the end is judged at its own time.
    now = c.sequence[i].at;
    // A mismatch does not stop the loop. The message counts steps from 1 and gives the time, which
    // tells apart steps with the same cause.
    EXPECT_EQ(recovery.onEnded(c.sequence[i].why), c.sequence[i].expected)
        << c.name << ", ended process " << i + 1 << " at " << now.count() << " ms";
  }
}

// Rows probe the edge of the window from both sides. With restarts at 0, 10 and 20 s, the one at 0
// has dropped out at 60 s, so a restart is allowed; at 69.999 s those at 10, 20 and 60 s still
// count, so the limit is reached. After a burst at 0, 1 and 2 s, just the one at 2 s counts at 61
// s, and it is gone at 62 s. That leaves room for restarts at 61, 62 and 62.5 s, and the end at 63
// s stops the page.
INSTANTIATE_TEST_SUITE_P(
    Recovery, RecoveryTable,
    testing::Values(
        Case{"one_crash_reloads", {{0ms, E::Crashed, A::ReloadHostPage}}},
        Case{"memory_limit_reloads", {{0ms, E::ExceededMemoryLimit, A::ReloadHostPage}}},
        Case{"ended_by_the_shell_is_no_failure", {{0ms, E::TerminatedByShell, A::Nothing}}},
        Case{"fourth_within_a_minute_gives_up",
             {{0ms, E::Crashed, A::ReloadHostPage},
              {1s, E::Crashed, A::ReloadHostPage},
              {2s, E::ExceededMemoryLimit, A::ReloadHostPage},
              {3s, E::Crashed, A::ShowStopped}}},
        Case{"four_at_the_same_instant",
             {{5s, E::Crashed, A::ReloadHostPage},
              {5s, E::Crashed, A::ReloadHostPage},
              {5s, E::Crashed, A::ReloadHostPage},
              {5s, E::Crashed, A::ShowStopped}}},
        // The window slides: a restart counts for exactly 60 s.
        Case{"oldest_restart_leaves_the_window_at_60s",
             {{0ms, E::Crashed, A::ReloadHostPage},
              {10s, E::Crashed, A::ReloadHostPage},
              {20s, E::Crashed, A::ReloadHostPage},
              {60s, E::Crashed, A::ReloadHostPage},
              {69999ms, E::Crashed, A::ShowStopped}}},
        Case{"just_inside_the_window_gives_up",
             {{0ms, E::Crashed, A::ReloadHostPage},
              {1s, E::Crashed, A::ReloadHostPage},
              {2s, E::Crashed, A::ReloadHostPage},
              {59999ms, E::Crashed, A::ShowStopped}}},
        Case{"one_crash_a_minute_reloads_for_ever",
             {{0s, E::Crashed, A::ReloadHostPage},
              {60s, E::Crashed, A::ReloadHostPage},
              {120s, E::Crashed, A::ReloadHostPage},
              {180s, E::Crashed, A::ReloadHostPage},
              {240s, E::Crashed, A::ReloadHostPage},
              {300s, E::Crashed, A::ReloadHostPage}}},
        Case{"three_in_a_burst_then_a_pause",
             {{0s, E::Crashed, A::ReloadHostPage},
              {1s, E::Crashed, A::ReloadHostPage},
              {2s, E::Crashed, A::ReloadHostPage},
              {61s, E::Crashed, A::ReloadHostPage},
              {62s, E::Crashed, A::ReloadHostPage},
              {62500ms, E::Crashed, A::ReloadHostPage},
              {63s, E::Crashed, A::ShowStopped}}},
        // Ends the shell caused itself count for nothing, within or outside a burst.
        Case{"shell_ends_do_not_count",
             {{0s, E::Crashed, A::ReloadHostPage},
              {1s, E::TerminatedByShell, A::Nothing},
              {2s, E::Crashed, A::ReloadHostPage},
              {3s, E::TerminatedByShell, A::Nothing},
              {4s, E::Crashed, A::ReloadHostPage},
              {5s, E::Crashed, A::ShowStopped}}},
        // Once given up, the stopped page itself is not restarted: no loop, even much later.
        Case{"after_giving_up_nothing_more",
             {{0s, E::Crashed, A::ReloadHostPage},
              {0s, E::Crashed, A::ReloadHostPage},
              {0s, E::Crashed, A::ReloadHostPage},
              {0s, E::Crashed, A::ShowStopped},
              {1s, E::Crashed, A::Nothing},
              {1h, E::Crashed, A::Nothing},
              {2h, E::ExceededMemoryLimit, A::Nothing}}}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The first restart, at 100 s, lies 50 s in the future once the clock reads 50 s. It must still
// count: with the two at 50 s it makes three, so the fourth end gives up. Were it discarded, the
// last call would reload again.
TEST(Recovery, ClockGoingBackwardsCountsTheRestartsAsRecent) {
  // steady_clock never goes back, but an injected clock might; nothing may underflow.
  std::chrono::seconds now{100};
  WebProcessRecovery recovery([&] { return WebProcessRecovery::Clock::time_point{} + now; });
  EXPECT_EQ(recovery.onEnded(E::Crashed), A::ReloadHostPage);
  now = std::chrono::seconds{50};
  EXPECT_EQ(recovery.onEnded(E::Crashed), A::ReloadHostPage);
  EXPECT_EQ(recovery.onEnded(E::Crashed), A::ReloadHostPage);
  EXPECT_EQ(recovery.onEnded(E::Crashed), A::ShowStopped);
}

// Checks the fixed page shown after giving up. It has to explain itself and work alone, as the
// reloads have already failed.
TEST(Recovery, StoppedPageSaysWhatHappenedAndHowToRestartWithoutScript) {
  const std::string html = stoppedPageHtml();
  EXPECT_NE(html.find(std::string(kStoppedLine)), std::string::npos);
  EXPECT_NE(kStoppedLine.find("stopped"), std::string_view::npos);
  EXPECT_NE(kStoppedLine.find("start it again"), std::string_view::npos);
  // Searching backwards from position 0 can match at the very start alone, so this tests a prefix.
  // Anything before the doctype could put the page in quirks mode.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0U);
  // Its language, its title, and its colours in either appearance, as the host page's.
  for (const char* present :
       {"<html lang=\"en\">", "<title>Mirvolt</title>",
        "<meta name=\"color-scheme\" content=\"light dark\">",
        "body{display:flex;align-items:center;justify-content:center;"
        "font:16px system-ui,sans-serif;background:#ffffff;color:#1e1e1e}",
        "@media (prefers-color-scheme: dark){body{background:#1e1e1e;color:#ffffff}}"})
    EXPECT_NE(html.find(present), std::string::npos) << present;
  // Plain substring searches, so they also rule out these strings in the visible text. Together
  // they keep the page free of scripts and of anything to load or follow.
  for (const char* absent : {"<script", "src=", "href=", "url("})
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
}

}  // namespace
}  // namespace mirvolt::core
