/*
 * Tracks whether the dashboard is failing, whether a try is running and when the next is planned.
 * It starts no timers: the caller schedules them from onFailed()'s delay, and loads the page when
 * a trigger returns true.
 */
#include "core/notices/retry_policy.hpp"

#include <algorithm>
#include <utility>

namespace mirvolt::core {

FrameRetry::FrameRetry(Now now) : now_(std::move(now)) {}

std::optional<std::chrono::seconds> FrameRetry::onFailed(bool byItself) {
  inFlight_ = false;
  failing_ = true;
  planned_.reset();
  // The failure is still recorded, so Try again works, but without a plan the network's return
  // starts nothing.
  if (!byItself) return std::nullopt;
  const std::chrono::seconds delay = nextDelay_;
  planned_ = now_() + delay;
  // Doubles for the next failure up to kMaxDelay: 4 s would be followed by 8 s.
  nextDelay_ = std::min(nextDelay_ * 2, kMaxDelay);
  return delay;
}

void FrameRetry::onLoaded() {
  inFlight_ = false;
  failing_ = false;
  planned_.reset();
  nextDelay_ = kFirstDelay;
}

bool FrameRetry::start() {
  if (inFlight_ || !failing_) return false;
  planned_.reset();
  inFlight_ = true;
  return true;
}

bool FrameRetry::onTimer() {
  // A timer that outlived its plan (the user tried first, or the dashboard loaded) does nothing.
  if (!planned_ || now_() < *planned_) return false;
  return start();
}

bool FrameRetry::onTryAgain() { return start(); }

bool FrameRetry::onNetworkBack() { return planned_ && start(); }

std::optional<std::chrono::seconds> FrameRetry::untilNextTry() const {
  if (!planned_) return std::nullopt;
  const auto left = *planned_ - now_();
  if (left <= Clock::duration::zero()) return std::chrono::seconds{0};
  // Rounded up, so 0.4 s left reads as 1 s.
  return std::chrono::ceil<std::chrono::seconds>(left);
}

std::optional<std::string> retryLine(const FrameRetry& retry) {
  if (retry.tryInFlight()) return std::string("Trying again now.");
  const auto left = retry.untilNextTry();
  if (!left) return std::nullopt;
  return "Trying again in " + std::to_string(left->count()) + " s.";
}

}  // namespace mirvolt::core
