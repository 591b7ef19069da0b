// Tries again after a failed frame document: growing delays for causes that may pass, only on
// request for the others, at once when the network comes back, never two tries at once.
#include "core/notices/retry_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/notices/notice.hpp"

namespace mirvolt::core {
namespace {

using namespace std::chrono_literals;

// Drives one FrameRetry through a table of timed events and checks what it answers after each. For
// a step, the test body sets a fake time, turns the event into the matching call, then compares
// the planned delay or started try with the table, and the text of retryLine as well. The object
// lives for the whole case, so what a step expects rests on the steps before it, and their order
// matters.
enum class Ev { FailRetrying, FailOnRequest, Loaded, Timer, TryAgain, NetworkBack };

struct Step {
  std::chrono::milliseconds at;  // since the start
  Ev event;
  // Fail*: the delay planned (-1: none); Timer/TryAgain/NetworkBack: 1 when a try starts.
  int result;
  // Holds no text when no try is planned or in flight, as after a load or a failure that waits for
  // the user.
  std::optional<std::string> line;  // retryLine afterwards
};

struct Case {
  // Also becomes the test's name in the suite, so it must be unique and hold just letters, digits
  // and underscores, as GoogleTest demands.
  const char* name;
  std::vector<Step> steps;
};

class RetryTable : public testing::TestWithParam<Case> {};

TEST_P(RetryTable, PlansEachTry) {
  const Case& c = GetParam();
  const auto start = FrameRetry::Clock::time_point{} + 1000h;
  std::chrono::milliseconds now{0};
  // The lambda holds now by reference, so the object sees each new step time without being
  // rebuilt, and no test has to wait in real time.
  FrameRetry retry([&] { return start + now; });
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    // Set before the event, because both the call and the countdown text depend on the clock: at
    // 1500ms with a try due at 2s, 500ms are left and the line shows 1 s.
    now = s.at;
    int got = 0;
    switch (s.event) {
      case Ev::FailRetrying:
      case Ev::FailOnRequest: {
        const auto d = retry.onFailed(s.event == Ev::FailRetrying);
        // A planned delay is counted in seconds, so 2 goes with the text "Trying again in 2 s.";
        // -1 marks that none was planned.
        got = d ? static_cast<int>(d->count()) : -1;
        break;
      }
      case Ev::Loaded: retry.onLoaded(); break;
      case Ev::Timer: got = retry.onTimer(); break;
      case Ev::TryAgain: got = retry.onTryAgain(); break;
      case Ev::NetworkBack: got = retry.onNetworkBack(); break;
    }
    EXPECT_EQ(got, s.result) << c.name << ", step " << i + 1;
    EXPECT_EQ(retryLine(retry), s.line) << c.name << ", step " << i + 1;
  }
}

// Expected while a try is in flight, whether the timer, the user or the returning network started
// it.
const std::string kNow = "Trying again now.";

// The events of each case, laid out two a line as they pair up (a failure, then its timer).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Retry, RetryTable,
    testing::Values(
        Case{"delays_grow_to_a_minute",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."}, {2s, Ev::Timer, 1, kNow},
              {3s, Ev::FailRetrying, 4, "Trying again in 4 s."}, {7s, Ev::Timer, 1, kNow},
              {7s, Ev::FailRetrying, 8, "Trying again in 8 s."}, {15s, Ev::Timer, 1, kNow},
              {15s, Ev::FailRetrying, 16, "Trying again in 16 s."}, {31s, Ev::Timer, 1, kNow},
              {31s, Ev::FailRetrying, 32, "Trying again in 32 s."}, {63s, Ev::Timer, 1, kNow},
              {63s, Ev::FailRetrying, 60, "Trying again in 60 s."}, {123s, Ev::Timer, 1, kNow},
              {123s, Ev::FailRetrying, 60, "Trying again in 60 s."}}},
        Case{"countdown_rounds_up",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."},
              {1500ms, Ev::Timer, 0, "Trying again in 1 s."}}},
        Case{"early_timer_waits",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."}, {100ms, Ev::Timer, 0, "Trying again in 2 s."}}},
        Case{"success_ends_tries_and_resets_delays",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."}, {2s, Ev::Timer, 1, kNow},
              {2s, Ev::FailRetrying, 4, "Trying again in 4 s."}, {6s, Ev::Timer, 1, kNow},
              {7s, Ev::Loaded, 0, std::nullopt}, {70s, Ev::Timer, 0, std::nullopt},
              {80s, Ev::FailRetrying, 2, "Trying again in 2 s."}}},
        Case{"certificate_or_framing_waits_for_the_user",
             {{0s, Ev::FailOnRequest, -1, std::nullopt}, {100s, Ev::Timer, 0, std::nullopt},
              {100s, Ev::NetworkBack, 0, std::nullopt}, {101s, Ev::TryAgain, 1, kNow},
              {102s, Ev::FailOnRequest, -1, std::nullopt}}},
        Case{"one_try_in_flight",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."}, {1s, Ev::TryAgain, 1, kNow},
              {2s, Ev::Timer, 0, kNow}, {2s, Ev::TryAgain, 0, kNow}, {2s, Ev::NetworkBack, 0, kNow},
              {3s, Ev::FailRetrying, 4, "Trying again in 4 s."}}},
        Case{"network_back_tries_at_once",
             {{0s, Ev::FailRetrying, 2, "Trying again in 2 s."}, {2s, Ev::Timer, 1, kNow},
              {2s, Ev::FailRetrying, 4, "Trying again in 4 s."}, {3s, Ev::NetworkBack, 1, kNow},
              {6s, Ev::Timer, 0, kNow}}},
        Case{"nothing_to_try_while_shown",
             {{0s, Ev::TryAgain, 0, std::nullopt}, {0s, Ev::NetworkBack, 0, std::nullopt},
              {0s, Ev::Timer, 0, std::nullopt}}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

}  // namespace
}  // namespace mirvolt::core
