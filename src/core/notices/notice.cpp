/*
 * Builds Notice values: a text, at most one button, and for a dropped request a time after which
 * it goes. The functions keep no state and put nothing on screen; the controller chooses when to
 * call them and turns the result into effects. The failure text depends on the retry's state at
 * the moment of the call, so it has to be built again as that state changes.
 */
#include "core/notices/notice.hpp"

#include "core/product.hpp"
#include "core/text/shown_text.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {

// The last segment of the address's path, for a download the engine named nothing for.
std::string lastSegment(std::string_view url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return {};
  const std::string& path = parsed.value().path;
  // A path without a slash is used whole: find_last_of gives npos, and npos + 1 wraps to 0. A path
  // ending in a slash gives an empty name. Decoding comes after the split, so an encoded %2F does
  // not count as a separator.
  return percentDecode(path.substr(path.find_last_of('/') + 1));
}

namespace {

bool isWebAddress(std::string_view url) {
  const auto parsed = Url::parse(url);
  return parsed && (parsed.value().scheme == "https" || parsed.value().scheme == "http") &&
         !parsed.value().host.empty();
}

}  // namespace

std::string_view noticeActionLabel(NoticeAction action) {
  switch (action) {
    case NoticeAction::TryAgain: return "Try again";
    case NoticeAction::OpenInBrowser: return "Open in Browser";
    case NoticeAction::ShowInFolder: return "Show in Folder";
    case NoticeAction::None: break;
  }
  return "";
}

Notice failureNotice(const FrameCause& cause, std::string_view dashboardOrigin,
                     const FrameRetry& retry) {
  Notice notice;
  notice.text = frameFailureText(cause, dashboardOrigin);
  // No line is added when no try is planned or running; the notice is then the cause alone, with
  // its button.
  if (const auto line = retryLine(retry)) notice.text += " " + *line;
  // While a try is in flight there is nothing to do but wait for it.
  notice.action = retry.tryInFlight() ? NoticeAction::None : NoticeAction::TryAgain;
  return notice;
}

Notice waitingNotice(std::string_view dashboardOrigin) {
  Notice notice;
  notice.text = "Waiting for " + frameHostName(dashboardOrigin) + " to answer\u2026";
  return notice;
}

std::optional<Notice> droppedRequestNotice(const DroppedRequest& request, bool failureNoticeShown) {
  if (!request.userGesture || failureNoticeShown) return std::nullopt;
  Notice notice;
  notice.hideAfter = kDroppedNoticeTime;
  switch (request.kind) {
    case DroppedKind::NewWindow:
      notice.text = std::string(product::kName) + " does not open new windows";
      if (isWebAddress(request.url)) {
        notice.action = NoticeAction::OpenInBrowser;
        notice.actionUrl = std::string(request.url);
      }
      break;
    case DroppedKind::Download: {
      // The name is chosen by the page, so it goes through shownName before it joins the text.
      std::string name =
          shownName(request.filename.empty() ? lastSegment(request.url) : request.filename);
      notice.text = std::string(product::kName) + " does not save downloads";
      if (!name.empty()) notice.text += ": " + name;
      break;
    }
  }
  return notice;
}

}  // namespace mirvolt::core
