// When the window loads the host page again after the dashboard's document failed: for causes
// that may pass by themselves, after a growing delay (2 s, 4 s, 8 s ... at most 60 s) and at once
// when the network comes back; for the others only when the user asks. Never more than one try
// in flight: the next is planned only once the last one's frame document has failed.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mirvolt::core {

class FrameRetry {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr std::chrono::seconds kFirstDelay{2};
  static constexpr std::chrono::seconds kMaxDelay{60};

  /// `now` is the clock the delays are measured on (the steady clock unless a test injects one).
  explicit FrameRetry(Now now = Clock::now);

  /// The frame's document failed (the try in flight, if any, is over). With `byItself` the next
  /// try is planned after the next delay; otherwise none is planned. Returns the delay planned.
  std::optional<std::chrono::seconds> onFailed(bool byItself);

  /// The frame's document loaded: no more tries, and the delays start again from the first.
  void onLoaded();

  /// The planned try's time has come (a timer fired): true when the try starts now.
  bool onTimer();
  /// The user asked to try again: true when the try starts now (not while one is in flight).
  bool onTryAgain();
  /// The system reports the network is back: true when a planned try starts now.
  bool onNetworkBack();

  /// Time left until the planned try, rounded up to whole seconds; nothing when none is planned.
  [[nodiscard]] std::optional<std::chrono::seconds> untilNextTry() const;
  [[nodiscard]] bool tryInFlight() const { return inFlight_; }
  [[nodiscard]] bool failing() const { return failing_; }

 private:
  bool start();

  Now now_;
  std::chrono::seconds nextDelay_ = kFirstDelay;
  std::optional<Clock::time_point> planned_;
  bool inFlight_ = false;
  bool failing_ = false;
};

/// The notice's second sentence about the next try: "Trying again in 8 s.", "Trying again
/// now." while a try is in flight, nothing when no try is planned.
[[nodiscard]] std::optional<std::string> retryLine(const FrameRetry& retry);

}  // namespace mirvolt::core
