// The activating click: which presses reach the page, on the server's wrapping clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/web_view/first_click.hpp"

namespace mirvolt::core::first_click {
namespace {

TEST(FirstClick, ServerClockOrderAcrossTheWrap) {
  struct Case {
    ServerTime a, b;
    bool later;
  };
  const std::vector<Case> cases = {
      {1001, 1000, true},
      {1000, 1000, false},
      {999, 1000, false},
      // The counter wraps after 2^32 ms: just past the wrap is later than just before it.
      {5, 0xFFFFFFF0u, true},
      {0xFFFFFFF0u, 5, false},
  };
  for (const Case& c : cases) EXPECT_EQ(later(c.a, c.b), c.later) << c.a << " after " << c.b;
}

TEST(FirstClick, PressVerdicts) {
  struct Case {
    std::string what;
    bool acceptFirstMouse;
    Press press;
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      // The window manager focused the window for this very press, then replayed it.
      {"activating press, same millisecond", false, {true, 5000, 5000}, Verdict::Swallow},
      {"activating press, focus a millisecond after", false, {true, 5001, 5000}, Verdict::Swallow},
      {"next press", false, {true, 5000, 5900}, Verdict::Pass},
      {"press into an inactive window", false, {false, 5000, 5900}, Verdict::Swallow},
      {"inactive, never activated", false, {false, std::nullopt, 10}, Verdict::Swallow},
      // No activation time known (no focus change seen): the window's state alone decides.
      {"active, activation time unknown", false, {true, std::nullopt, 10}, Verdict::Pass},
      {"activated just before the wrap, pressed after",
       false,
       {true, 0xFFFFFFF0u, 3},
       Verdict::Pass},
      {"pressed just before the wrap, activated after",
       false,
       {true, 3, 0xFFFFFFF0u},
       Verdict::Swallow},
      {"first clicks accepted: activating press", true, {true, 5000, 5000}, Verdict::Pass},
      {"first clicks accepted: inactive window", true, {false, 5000, 4000}, Verdict::Pass},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pressVerdict(c.acceptFirstMouse, c.press), c.verdict) << c.what;
}

// One window's events in order: focus changes, presses, moves and releases, each with what it
// must give.
TEST(FirstClick, GuardSequences) {
  enum class Kind { Focus, Press, Move, Release };
  struct Step {
    Kind kind;
    unsigned button = 1;  // Press, Release
    bool active = true;   // Focus: whether the window was active before; Press: whether it is now
    ServerTime time = 0;  // Focus, Press
    Verdict verdict = Verdict::Pass;  // Press, Move, Release
  };
  struct Case {
    std::string what;
    bool acceptFirstMouse;
    std::vector<Step> steps;
  };
  using enum Kind;
  const Verdict S = Verdict::Swallow, P = Verdict::Pass;
  const std::vector<Case> cases = {
      {"activating click then a second click",
       false,
       {{Focus, 1, false, 100},
        {Press, 1, true, 100, S},
        {Release, 1, true, 0, S},
        {Press, 1, true, 900, P},
        {Release, 1, true, 0, P}}},
      {"focus moving inside the active window is no activation",
       false,
       {{Focus, 1, false, 100},
        {Focus, 1, true, 905},
        {Press, 1, true, 900, P},
        {Release, 1, true, 0, P}}},
      {"reactivated later: only the press before the new activation is swallowed",
       false,
       {{Focus, 1, false, 100},
        {Press, 1, true, 200, P},
        {Release, 1, true, 0, P},
        {Focus, 1, false, 700},
        {Press, 3, true, 700, S},
        {Press, 1, true, 800, P},
        {Release, 1, true, 0, P},
        {Release, 3, true, 0, S}}},
      {"a drag that starts with the activating press: its moves are swallowed until the release",
       false,
       {{Move, 1, false, 0, P},
        {Focus, 1, false, 100},
        {Press, 1, true, 100, S},
        {Move, 1, true, 0, S},
        {Release, 1, true, 0, S},
        {Move, 1, true, 0, P},
        {Press, 1, true, 900, P},
        {Move, 1, true, 0, P}}},
      {"a release with no press of its own passes", false, {{Release, 2, true, 0, P}}},
      {"a swallowed release is swallowed once",
       false,
       {{Press, 1, false, 50, S}, {Release, 1, true, 0, S}, {Release, 1, true, 0, P}}},
      {"the last button the mask holds is remembered like the first",
       false,
       {{Press, 32, false, 50, S}, {Release, 32, true, 0, S}, {Release, 32, true, 0, P}}},
      {"buttons beyond the mask: the press is swallowed, the release passes",
       false,
       {{Press, 33, false, 50, S},
        {Release, 33, true, 0, P},
        {Press, 40, false, 50, S},
        {Release, 40, true, 0, P}}},
      {"first clicks accepted",
       true,
       {{Focus, 1, false, 100}, {Press, 1, true, 100, P}, {Release, 1, true, 0, P}}},
  };
  for (const Case& c : cases) {
    Guard guard(c.acceptFirstMouse);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.kind) {
        case Focus: guard.focusArrived(s.time, s.active); break;
        case Press:
          EXPECT_EQ(guard.press(s.button, s.active, s.time), s.verdict) << c.what << ", step " << i;
          break;
        case Move: EXPECT_EQ(guard.motion(), s.verdict) << c.what << ", step " << i; break;
        case Release:
          EXPECT_EQ(guard.release(s.button), s.verdict) << c.what << ", step " << i;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace mirvolt::core::first_click
