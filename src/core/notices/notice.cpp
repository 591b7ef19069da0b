#include "core/notices/notice.hpp"

#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {

// A name a page chose, fit for one line of the notice: no control characters, not too long.
std::string shownName(std::string_view name) {
  constexpr std::size_t kMax = 60;
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    out += (b < 0x20 || b == 0x7f) ? ' ' : c;
  }
  if (out.size() > kMax) {
    std::size_t cut = kMax;
    // Never cut a UTF-8 sequence in two.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "...";
  }
  return out;
}

// The last segment of the address's path, for a download the engine named nothing for.
std::string lastSegment(std::string_view url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return {};
  const std::string& path = parsed.value().path;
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
      notice.text = "Mirvolt does not open new windows";
      if (isWebAddress(request.url)) {
        notice.action = NoticeAction::OpenInBrowser;
        notice.actionUrl = std::string(request.url);
      }
      break;
    case DroppedKind::Download: {
      std::string name =
          shownName(request.filename.empty() ? lastSegment(request.url) : request.filename);
      notice.text = name.empty() ? "Mirvolt does not save downloads"
                                 : "Mirvolt does not save downloads: " + name;
      break;
    }
  }
  return notice;
}

}  // namespace mirvolt::core
