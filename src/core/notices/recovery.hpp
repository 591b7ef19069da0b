// What the shell does when the engine's web content process of the main window ends while the
// window still needs it: load the host page again, a few times, then stop and say so.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "core/product.hpp"
#include "core/text/joined.hpp"

namespace mirvolt::core {

/// Why the engine says the web content process ended.
enum class WebProcessEnd {
  Crashed,              ///< crashed or killed from outside (a signal)
  ExceededMemoryLimit,  ///< the engine's memory pressure handling ended it
  TerminatedByShell,    ///< ended on purpose by the shell itself: not a failure
};

/// The answer to one ended web content process.
enum class RecoveryAction {
  ReloadHostPage,  ///< load the app-local root again
  ShowStopped,     ///< give up: show the stopped line (once)
  Nothing,         ///< leave the web view as it is
};

/// Restarts of the host page within a sliding window: at most kMaxRestarts within kWindow; the
/// next ended process within the window gives up for good and the stopped line is shown once.
/// A page that keeps killing its web process would otherwise keep the machine busy reloading.
/// Once given up, nothing restarts again in this run, the stopped page included, so a process
/// that dies at once cannot loop.
class WebProcessRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr std::size_t kMaxRestarts = 3;
  static constexpr std::chrono::seconds kWindow{60};

  /// `now` is the clock the window is measured on (the steady clock unless a test injects one).
  explicit WebProcessRecovery(Now now = Clock::now);

  /// Decides what to do about a web content process that ended for `why`, and records it.
  RecoveryAction onEnded(WebProcessEnd why);

  /// Restarts counted in the window at the last decision.
  [[nodiscard]] std::size_t recentRestarts() const { return restarts_.size(); }

 private:
  Now now_;
  std::deque<Clock::time_point> restarts_;
  bool gaveUp_ = false;
};

inline constexpr std::string_view kStoppedLinePageStopped = "'s page stopped unexpectedly. Quit ";
inline constexpr std::string_view kStoppedLineStartAgain = " and start it again.";
/// The line the window shows once the page has stopped for good, with the product's name:
/// "Mirvolt's page stopped unexpectedly. Quit Mirvolt and start it again."
inline constexpr std::string_view kStoppedLine =
    kJoined<product::kName, kStoppedLinePageStopped, product::kName, kStoppedLineStartAgain>;

/// The stopped page: a complete HTML document with the stopped line and no script, in the
/// light or dark colours of the system appearance.
[[nodiscard]] std::string stoppedPageHtml();

/// A short name of the reason, for traces.
[[nodiscard]] std::string_view webProcessEndName(WebProcessEnd why);

}  // namespace mirvolt::core
