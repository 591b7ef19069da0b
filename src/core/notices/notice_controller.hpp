// The window's notices and retries as one state machine, fed with what a backend observes and
// answering with what the backend carries out. It decides which notice is up (failure, waiting,
// dropped request), when the host page is loaded again (planned tries, the user's Try again,
// the network's return, a web content process that ended), when the failure's line goes to
// standard error (once per cause until the dashboard loads), and every timer those need. A
// backend keeps only the notice widget and its native timer sources, keyed by the ids chosen
// here.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/notices/frame_document.hpp"
#include "core/notices/frame_failure.hpp"
#include "core/notices/notice.hpp"
#include "core/notices/recovery.hpp"
#include "core/notices/retry_policy.hpp"

namespace mirvolt::core {

/// Names one timer the controller started; never reused within a controller.
using TimerId = std::uint64_t;

/// Show this notice in place of any other; its button reports back as onNoticeAction.
/// The controller times hideAfter itself: the backend shows the notice until told otherwise.
struct ShowNotice {
  Notice notice;
  friend bool operator==(const ShowNotice&, const ShowNotice&) = default;
};
/// Hide the notice.
struct HideNotice {
  friend bool operator==(const HideNotice&, const HideNotice&) = default;
};
/// Start a one-shot timer; when it fires, report onTimer(id).
struct StartTimer {
  TimerId id = 0;
  std::chrono::milliseconds delay{0};
  friend bool operator==(const StartTimer&, const StartTimer&) = default;
};
/// Cancel a timer started before (it has not fired).
struct CancelTimer {
  TimerId id = 0;
  friend bool operator==(const CancelTimer&, const CancelTimer&) = default;
};
/// Load the host page (the app-local root) in the web view.
struct LoadHostPage {
  friend bool operator==(const LoadHostPage&, const LoadHostPage&) = default;
};
/// Load the stopped page (core::stoppedPageHtml) in the web view.
struct ShowStoppedPage {
  friend bool operator==(const ShowStoppedPage&, const ShowStoppedPage&) = default;
};
/// Write this line (without its newline) to standard error.
struct WriteStandardError {
  std::string line;
  friend bool operator==(const WriteStandardError&, const WriteStandardError&) = default;
};
/// Hand this address to the desktop's default browser.
struct OpenAddressInBrowser {
  std::string url;
  friend bool operator==(const OpenAddressInBrowser&, const OpenAddressInBrowser&) = default;
};
/// Show this file (a local path) in the desktop's file manager.
struct ShowFileInFolder {
  std::string path;
  friend bool operator==(const ShowFileInFolder&, const ShowFileInFolder&) = default;
};
/// A debug trace line, for the backend's debug log.
struct TraceLine {
  std::string line;
  friend bool operator==(const TraceLine&, const TraceLine&) = default;
};

using NoticeEffect =
    std::variant<ShowNotice, HideNotice, StartTimer, CancelTimer, LoadHostPage, ShowStoppedPage,
                 WriteStandardError, OpenAddressInBrowser, ShowFileInFolder, TraceLine>;
/// What to do, in order.
using NoticeEffects = std::vector<NoticeEffect>;

class NoticeController {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  /// `dashboardOrigin` is named in the texts; `hostPageOrigin` is the origin that frames the
  /// dashboard. `now` is the clock the retry delays and restart window are measured on.
  NoticeController(std::string dashboardOrigin, std::string hostPageOrigin, Now now = Clock::now);

  /// A top-level document committed: the host page (which frames the dashboard), or another
  /// document (no frame: nothing to retry or wait for).
  NoticeEffects onTopDocumentCommitted(bool hostPageOnTop);

  /// The dashboard frame's document: its response, its end, or (before either) that it has
  /// answered at all, which is all the waiting notice needs.
  NoticeEffects onFrameResponse(const FrameResponse& response);
  NoticeEffects onFrameFinished();
  NoticeEffects onFrameFailed(const FrameLoadReport& failure);
  NoticeEffects onFrameAnswered();

  /// A dialog of the page's opened or closed: the engine's sign-in dialog, a file chooser. While
  /// one is open the site has answered and waits for the user, so no waiting notice shows; the
  /// slow-answer time starts over once the last one closes. A close without an open does
  /// nothing.
  NoticeEffects onDialogOpened();
  NoticeEffects onDialogClosed();

  /// The web view's web content process ended.
  NoticeEffects onWebProcessGone(WebProcessEnd why);
  /// The system's report of whether the network is available (the first report sets the state).
  NoticeEffects onNetworkAvailable(bool available);
  /// A request of page content that the view dropped.
  NoticeEffects onDroppedRequest(const DroppedRequest& request);
  /// A download's progress or result (core::SaveProgress): shown as a dropped request's notice
  /// is, never over the failure notice; one with hideAfter goes by itself.
  NoticeEffects onDownloadNotice(Notice notice);
  /// The user clicked the shown notice's button.
  NoticeEffects onNoticeAction();
  /// A timer the controller started fired; a cancelled or unknown id does nothing.
  NoticeEffects onTimer(TimerId id);

 private:
  enum class TimerKind { Try, Countdown, Waiting, HideDropped, Count };
  enum class Shown { None, Failure, Waiting, Dropped };

  void startTimer(TimerKind kind, std::chrono::milliseconds delay, NoticeEffects& out);
  void cancelTimer(TimerKind kind, NoticeEffects& out);
  void show(Notice notice, Shown kind, NoticeEffects& out);
  void hide(NoticeEffects& out);
  void showFailure(NoticeEffects& out);
  void startTry(NoticeEffects& out);
  void failed(const FrameCause& cause, NoticeEffects& out);
  void endFailure(NoticeEffects& out);
  void stopWaiting(NoticeEffects& out);
  void settle(const std::optional<FrameLoadReport>& report, NoticeEffects& out);

  std::string dashboardOrigin_;
  std::string hostPageOrigin_;
  FrameRetry retry_;
  WebProcessRecovery recovery_;
  FrameDocumentReport frame_;
  std::optional<FrameCause> cause_;    // while the failure notice is up
  std::optional<FrameCause> written_;  // the cause last written to standard error
  Shown shown_ = Shown::None;
  Notice notice_;  // the one on screen, for its button
  std::array<TimerId, static_cast<std::size_t>(TimerKind::Count)> timers_{};  // 0: not running
  TimerId lastTimer_ = 0;
  bool networkAvailable_ = true;
  bool awaitingAnswer_ = false;  // the host page is on top and its frame has not answered yet
  int openDialogs_ = 0;
};

}  // namespace mirvolt::core
