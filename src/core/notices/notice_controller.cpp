/*
 * Turns each event from the backend into an ordered list of effects and performs none of them
 * itself. An event handler creates the list and hands it to the private helpers, which append to
 * it while they change the shared state: the notice on screen, the failure cause and one timer
 * slot per kind. Load results pass through settle() to failed() or endFailure(); tries pass
 * through FrameRetry to startTry(). While cause_ is set, waiting and dropped-request notices are
 * held back. The effects must be carried out in order, since a replaced timer is cancelled before
 * its successor starts.
 */
#include "core/notices/notice_controller.hpp"

#include <utility>

namespace mirvolt::core {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCountdownStep{1000};
// A try's timer fires a little past the planned time, so the retry plan finds it due.
constexpr milliseconds kTryLate{10};

}  // namespace

NoticeController::NoticeController(std::string dashboardOrigin, std::string hostPageOrigin, Now now)
    : dashboardOrigin_(std::move(dashboardOrigin)),
      hostPageOrigin_(std::move(hostPageOrigin)),
      retry_(now),
      recovery_(now) {}

// --- timers and the one notice ----------------------------------------------------------------

void NoticeController::startTimer(TimerKind kind, milliseconds delay, NoticeEffects& out) {
  // One timer per kind at most: a running one is cancelled first, or its id would be lost from the
  // slot and it could no longer be cancelled.
  cancelTimer(kind, out);
  // Incremented before use, so the first id is 1 and 0 stays free to mean an idle slot.
  const TimerId id = ++lastTimer_;
  timers_[static_cast<std::size_t>(kind)] = id;
  out.emplace_back(StartTimer{id, delay});
}

void NoticeController::cancelTimer(TimerKind kind, NoticeEffects& out) {
  TimerId& id = timers_[static_cast<std::size_t>(kind)];
  if (id == 0) return;
  out.emplace_back(CancelTimer{id});
  id = 0;
}

void NoticeController::show(Notice notice, Shown kind, NoticeEffects& out) {
  // A notice that goes by itself goes only while it is the one shown.
  cancelTimer(TimerKind::HideDropped, out);
  shown_ = kind;
  // Copied before the move below, because onNoticeAction later reads the action and address from
  // this copy.
  notice_ = notice;
  out.emplace_back(ShowNotice{std::move(notice)});
}

void NoticeController::hide(NoticeEffects& out) {
  cancelTimer(TimerKind::HideDropped, out);
  shown_ = Shown::None;
  notice_ = {};
  out.emplace_back(HideNotice{});
}

// --- failures and tries -----------------------------------------------------------------------

void NoticeController::showFailure(NoticeEffects& out) {
  if (!cause_) return;
  show(failureNotice(*cause_, dashboardOrigin_, retry_), Shown::Failure, out);
}

// Expects retry_ to have accepted the try already: showFailure then finds it in flight and says
// "Trying again now." without a button.
void NoticeController::startTry(NoticeEffects& out) {
  cancelTimer(TimerKind::Try, out);
  cancelTimer(TimerKind::Countdown, out);
  out.emplace_back(TraceLine{"loading the host page again"});
  showFailure(out);
  out.emplace_back(LoadHostPage{});
}

void NoticeController::failed(const FrameCause& cause, NoticeEffects& out) {
  // An empty written_ differs from any cause, so the first failure is written. The same cause
  // again is not, while causes A, B, A give three lines.
  if (written_ != cause) {
    out.emplace_back(WriteStandardError{frameFailureText(cause, dashboardOrigin_)});
    written_ = cause;
  }
  cause_ = cause;
  cancelTimer(TimerKind::Try, out);
  cancelTimer(TimerKind::Countdown, out);
  // The retry state has to be updated before showFailure, which reads the planned time for its
  // text. Without a delay no timer starts, and the notice waits for the user's Try again.
  if (const auto delay = retry_.onFailed(retriesByItself(cause))) {
    startTimer(TimerKind::Try, milliseconds(*delay) + kTryLate, out);
    startTimer(TimerKind::Countdown, kCountdownStep, out);
    out.emplace_back(TraceLine{"next try in " + std::to_string(delay->count()) + "s"});
  }
  showFailure(out);
}

void NoticeController::endFailure(NoticeEffects& out) {
  retry_.onLoaded();
  written_.reset();
  cancelTimer(TimerKind::Try, out);
  cancelTimer(TimerKind::Countdown, out);
  // Hides only when a failure was up; otherwise a dropped-request notice would vanish whenever the
  // dashboard loaded.
  if (cause_) {
    cause_.reset();
    hide(out);
  }
}

void NoticeController::stopWaiting(NoticeEffects& out) {
  awaitingAnswer_ = false;
  cancelTimer(TimerKind::Waiting, out);
  if (shown_ == Shown::Waiting) hide(out);
}

// Without a report the load is still undecided and nothing changes. With one, the waiting ends
// first, then a diagnosed cause leads to failed() and a load without a network error to
// endFailure().
void NoticeController::settle(const std::optional<FrameLoadReport>& report, NoticeEffects& out) {
  if (!report) return;
  stopWaiting(out);
  if (const auto cause = diagnoseFrameLoad(*report, hostPageOrigin_)) {
    failed(*cause, out);
  } else if (!report->networkError) {
    out.emplace_back(TraceLine{"dashboard frame document shown"});
    endFailure(out);
  }
  // A load stopped on purpose with nothing to explain it (a new load replaced it) settles
  // nothing: the next host page load reports again.
}

// --- events -----------------------------------------------------------------------------------

NoticeEffects NoticeController::onTopDocumentCommitted(bool hostPageOnTop) {
  NoticeEffects out;
  frame_.restart(hostPageOnTop);
  stopWaiting(out);
  // Committing the host page does not clear cause_; only the frame's own result does. Any other
  // document on top ends the failure at once, along with its planned try.
  if (hostPageOnTop) {
    awaitingAnswer_ = true;
    // A try after a failure keeps the failure notice, which already says a try is under way.
    if (openDialogs_ == 0) startTimer(TimerKind::Waiting, kWaitingNoticeAfter, out);
  } else {
    endFailure(out);
  }
  return out;
}

NoticeEffects NoticeController::onFrameResponse(const FrameResponse& response) {
  NoticeEffects out;
  frame_.onResponse(response);
  stopWaiting(out);
  return out;
}

NoticeEffects NoticeController::onFrameFinished() {
  NoticeEffects out;
  settle(frame_.onFinished(), out);
  return out;
}

NoticeEffects NoticeController::onFrameFailed(const FrameLoadReport& failure) {
  NoticeEffects out;
  settle(frame_.onFailed(failure), out);
  return out;
}

NoticeEffects NoticeController::onFrameAnswered() {
  NoticeEffects out;
  stopWaiting(out);
  return out;
}

NoticeEffects NoticeController::onDialogOpened() {
  NoticeEffects out;
  ++openDialogs_;
  // Unlike stopWaiting(), this leaves awaitingAnswer_ set, so that closing the last dialog can
  // start the waiting time again.
  cancelTimer(TimerKind::Waiting, out);
  if (shown_ == Shown::Waiting) hide(out);
  return out;
}

NoticeEffects NoticeController::onDialogClosed() {
  NoticeEffects out;
  // Keeps the count from going below zero, which would make a later open dialog look like none.
  if (openDialogs_ == 0) return out;
  --openDialogs_;
  if (openDialogs_ == 0 && awaitingAnswer_)
    startTimer(TimerKind::Waiting, kWaitingNoticeAfter, out);
  return out;
}

NoticeEffects NoticeController::onWebProcessGone(WebProcessEnd why) {
  NoticeEffects out;
  // Must come before the trace is built: recentRestarts() then includes this restart, so the first
  // one reads "restart 1 of 3 within 60s".
  const RecoveryAction action = recovery_.onEnded(why);
  const std::string what = "web process " + std::string(webProcessEndName(why)) + "; ";
  switch (action) {
    case RecoveryAction::Nothing: out.emplace_back(TraceLine{what + "nothing to do"}); break;
    case RecoveryAction::ReloadHostPage:
      out.emplace_back(TraceLine{what + "reloading the host page (restart " +
                                 std::to_string(recovery_.recentRestarts()) + " of " +
                                 std::to_string(WebProcessRecovery::kMaxRestarts) + " within " +
                                 std::to_string(WebProcessRecovery::kWindow.count()) + "s)"});
      out.emplace_back(LoadHostPage{});
      break;
    case RecoveryAction::ShowStopped:
      out.emplace_back(TraceLine{what + "showing the stopped page"});
      out.emplace_back(ShowStoppedPage{});
      break;
  }
  return out;
}

NoticeEffects NoticeController::onNetworkAvailable(bool available) {
  NoticeEffects out;
  // Only a change from unavailable to available counts. The state starts as available, so a first
  // report of true triggers nothing.
  const bool cameBack = available && !networkAvailable_;
  networkAvailable_ = available;
  if (cameBack && retry_.onNetworkBack()) {
    out.emplace_back(TraceLine{"the network is back"});
    startTry(out);
  }
  return out;
}

NoticeEffects NoticeController::onDroppedRequest(const DroppedRequest& request) {
  NoticeEffects out;
  auto notice = droppedRequestNotice(request, cause_.has_value());
  if (!notice) return out;
  const auto hideAfter = notice->hideAfter;
  show(std::move(*notice), Shown::Dropped, out);
  // Started after show(), which cancels any HideDropped timer and would otherwise cancel this one.
  if (hideAfter) startTimer(TimerKind::HideDropped, *hideAfter, out);
  return out;
}

NoticeEffects NoticeController::onDownloadNotice(Notice notice) {
  NoticeEffects out;
  if (cause_) return out;
  const auto hideAfter = notice.hideAfter;
  show(std::move(notice), Shown::Dropped, out);
  if (hideAfter) startTimer(TimerKind::HideDropped, *hideAfter, out);
  return out;
}

NoticeEffects NoticeController::onNoticeAction() {
  NoticeEffects out;
  if (shown_ == Shown::None) return out;
  switch (notice_.action) {
    case NoticeAction::TryAgain:
      // onTryAgain() refuses while a try is in flight, so a second click does not load the page
      // twice.
      if (retry_.onTryAgain()) startTry(out);
      break;
    case NoticeAction::OpenInBrowser: {
      // Only the user's click on the notice hands the address on.
      std::string url = notice_.actionUrl;
      // hide() clears notice_, so the address has to be copied out before this call.
      hide(out);
      out.emplace_back(OpenAddressInBrowser{std::move(url)});
      break;
    }
    case NoticeAction::ShowInFolder: {
      std::string path = notice_.actionUrl;
      hide(out);
      out.emplace_back(ShowFileInFolder{std::move(path)});
      break;
    }
    case NoticeAction::None: break;
  }
  return out;
}

NoticeEffects NoticeController::onTimer(TimerId id) {
  NoticeEffects out;
  // Idle slots hold 0, so without this check an id of 0 would match one of them.
  if (id == 0) return out;
  std::size_t kind = 0;
  while (kind < timers_.size() && timers_[kind] != id) ++kind;
  if (kind == timers_.size()) return out;  // cancelled, or fired already
  // The slot is freed before the timer is handled; otherwise restarting the countdown below would
  // emit a cancel for a timer that has already fired.
  timers_[kind] = 0;
  switch (static_cast<TimerKind>(kind)) {
    case TimerKind::Try:
      if (retry_.onTimer()) startTry(out);
      break;
    case TimerKind::Countdown:
      // Tests whether a try is planned, not how long is left, so the countdown goes on at 0 s and
      // ends once the plan is gone. With 5 s planned, a tick after 1.003 s leaves 3.997 s and
      // shows 4 s.
      if (retry_.untilNextTry()) {
        showFailure(out);
        startTimer(TimerKind::Countdown, kCountdownStep, out);
      }
      break;
    case TimerKind::Waiting:
      // A try after a failure is already named by the failure notice.
      if (!cause_) {
        out.emplace_back(TraceLine{"waiting for the dashboard's answer"});
        show(waitingNotice(dashboardOrigin_), Shown::Waiting, out);
      }
      break;
    case TimerKind::HideDropped:
      if (shown_ == Shown::Dropped) hide(out);
      break;
    case TimerKind::Count: break;
  }
  return out;
}

}  // namespace mirvolt::core
