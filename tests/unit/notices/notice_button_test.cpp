// When the notice's button takes input: each row is a sequence of notices shown and hidden and
// inputs on the button, with what the button does with each input.
#include "core/notices/notice_button.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirvolt::core {
namespace {

using I = ButtonInput;

// The text, action and address are what the rows vary, to find out which of them make a notice a
// different one for the guard.
Notice notice(std::string text, NoticeAction action, std::string url = {}) {
  Notice n;
  n.text = std::move(text);
  n.action = action;
  n.actionUrl = std::move(url);
  return n;
}

// This notice and the next differ in their text only, as a countdown does. The guard must take
// them for the same button: the delay goes on from the first showing and a press survives the
// change.
const Notice kTryAgain = notice("Mirvolt cannot reach dashboard.test.", NoticeAction::TryAgain);
const Notice kTryAgainLater =
    notice("Mirvolt cannot reach dashboard.test. Trying again in 7 s.", NoticeAction::TryAgain);
// This notice and the next differ in their address only. The user reads the same words, but a
// click would open something else, so the guard must start its delay again and forget a press
// already made.
const Notice kOpenA =
    notice("Mirvolt does not open new windows", NoticeAction::OpenInBrowser, "https://a.example/");
const Notice kOpenB =
    notice("Mirvolt does not open new windows", NoticeAction::OpenInBrowser, "https://b.example/");
// Without an action there is no button, so input is refused however long the notice has been up.
const Notice kWaiting = notice("Waiting for dashboard.test to answer\u2026", NoticeAction::None);

// One step: a notice shown (or hidden, with no notice) at a time, or an input at a time and
// whether the button takes it.
struct Step {
  std::optional<Notice> shown;  // with `hide` false: shown at `at`
  // Looked at first when a step is run; a hide step has no time, because the guard is not told
  // one.
  bool hide = false;
  // Used only when the step neither hides nor shows a notice, and must be set then, since the loop
  // dereferences it unchecked.
  std::optional<ButtonInput> input;
  EventTime at = 0;
  bool taken = false;
};

Step show(const Notice& n, EventTime at) {
  Step s;
  s.shown = n;
  s.at = at;
  return s;
}
Step hide() {
  Step s;
  s.hide = true;
  return s;
}
// A refused release can mean two things in the rows: the press before it was refused, or there was
// no press left to finish. A key needs no release and is judged by itself.
Step input(ButtonInput i, EventTime at, bool taken) {
  Step s;
  s.input = i;
  s.at = at;
  s.taken = taken;
  return s;
}

// The delay is 500 ms from the first showing: a press at 499 is refused and stays refused even
// when released at 900, while one at 500 is taken. A repeated press is refused also after the
// delay, yet does not drop the press before it: pressed at 800, repeated at 800, the release at
// 850 is still taken.
TEST(NoticeButtonGuard, InputSequences) {
  // Far enough from zero that kT - 10 is a plain earlier time. As an unsigned difference it is
  // huge, which the guard must read as before the notice and not as long after it.
  constexpr EventTime kT = 100000;
  // Here kWrap + 400 comes out as 144 and kWrap + 600 as 344, both smaller than the time of the
  // notice. Only a difference taken modulo the clock's range gives back 400, refused, and 600,
  // taken.
  constexpr EventTime kWrap = 0xffffff00U;  // 256 ms before the clock wraps around
  const struct {
    // Free text, since it is used in failure messages only and not as a test name.
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a click after the delay acts",
       {show(kTryAgain, kT), input(I::Press, kT + 500, true), input(I::Release, kT + 560, true)}},
      {"a click within the delay does nothing",
       {show(kTryAgain, kT), input(I::Press, kT + 120, false), input(I::Release, kT + 180, false)}},
      {"a press within the delay released after it does nothing",
       {show(kTryAgain, kT), input(I::Press, kT + 499, false), input(I::Release, kT + 900, false)}},
      {"the second click of a double-click that brought the notice does nothing",
       {show(kOpenA, kT), input(I::Press, kT + 90, false), input(I::RepeatedPress, kT + 91, false),
        input(I::Release, kT + 150, false)}},
      {"a double-click on the button after the delay acts once, on its first click",
       {show(kOpenA, kT), input(I::Press, kT + 700, true), input(I::Release, kT + 760, true),
        input(I::Press, kT + 800, true), input(I::RepeatedPress, kT + 800, false),
        input(I::Release, kT + 850, true)}},
      {"a second release after the press's own does nothing",
       {show(kTryAgain, kT), input(I::Press, kT + 600, true), input(I::Release, kT + 650, true),
        input(I::Release, kT + 700, false)}},
      {"a release with no press on the button does nothing (a press held from before)",
       {show(kTryAgain, kT), input(I::Release, kT + 2000, false)}},
      {"a press before the notice came is not on its button",
       {show(kTryAgain, kT), input(I::Press, kT - 10, false), input(I::Release, kT + 800, false)}},
      {"a key within the delay does nothing, after it acts",
       {show(kTryAgain, kT), input(I::Key, kT + 300, false), input(I::Key, kT + 500, true)}},
      {"the countdown's new text keeps the button and the press on it",
       {show(kTryAgain, kT), input(I::Press, kT + 990, true), show(kTryAgainLater, kT + 1000),
        input(I::Release, kT + 1050, true)}},
      {"the countdown's new text keeps the delay running from the first",
       {show(kTryAgain, kT), show(kTryAgainLater, kT + 300), input(I::Press, kT + 500, true)}},
      {"another address under the button starts the delay again and drops the press",
       {show(kOpenA, kT), input(I::Press, kT + 990, true), show(kOpenB, kT + 1000),
        input(I::Release, kT + 1050, false), input(I::Press, kT + 1200, false),
        input(I::Press, kT + 1500, true)}},
      {"another action starts the delay again",
       {show(kOpenA, kT), show(kTryAgain, kT + 1000), input(I::Press, kT + 1100, false)}},
      {"the same notice shown again after it was hidden starts the delay again",
       {show(kOpenA, kT), hide(), show(kOpenA, kT + 5000), input(I::Press, kT + 5100, false),
        input(I::Press, kT + 5500, true)}},
      {"a hidden notice's button takes nothing",
       {show(kTryAgain, kT), input(I::Press, kT + 600, true), hide(),
        input(I::Release, kT + 650, false), input(I::Key, kT + 700, false)}},
      {"a notice without a button takes nothing",
       {show(kWaiting, kT), input(I::Press, kT + 5000, false), input(I::Key, kT + 5000, false)}},
      {"nothing shown yet takes nothing", {input(I::Press, kT, false), input(I::Key, kT, false)}},
      {"half the clock's range past the notice is before it; a millisecond less is after",
       {show(kTryAgain, kT), input(I::Key, kT + 0x80000000U, false),
        input(I::Key, kT + 0x7fffffffU, true)}},
      {"the delay counts across the clock's wrap",
       {show(kTryAgain, kWrap), input(I::Press, kWrap + 400, false),
        input(I::Press, kWrap + 600, true), input(I::Release, kWrap + 700, true)}},
  };
  for (const auto& c : cases) {
    // A new guard for each row, so no press or delay carries over; the row where nothing has been
    // shown yet depends on it.
    NoticeButtonGuard guard;
    int index = 0;
    for (const Step& step : c.steps) {
      if (step.hide)
        guard.onHidden();
      else if (step.shown)
        guard.onShown(*step.shown, step.at);
      else
        EXPECT_EQ(guard.takes(*step.input, step.at), step.taken) << c.name << ", step " << index;
      // Counts showing and hiding too, from zero, so "step 2" in a message is the row's third
      // entry.
      ++index;
    }
  }
}

}  // namespace
}  // namespace mirvolt::core
