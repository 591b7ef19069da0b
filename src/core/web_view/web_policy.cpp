#include "core/web_view/web_policy.hpp"

#include <algorithm>

#include "core/text/app_origin.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core {
namespace {

// The path of a file: URI on the local host, percent-decoded; nothing for anything else.
std::optional<std::string> fileUriPath(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || asciiLower(uri.substr(0, kScheme.size())) != kScheme)
    return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string host = asciiLower(rest.substr(0, slash));
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest = rest.substr(slash);
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return percentDecodeStrict(rest);
}

// Two serialised origins name the same origin (letter case and an explicit default port
// aside); an origin that does not parse matches nothing.
bool sameOrigin(std::string_view a, std::string_view b) {
  const auto left = Url::parse(a);
  const auto right = Url::parse(b);
  return left && right && left.value().origin() == right.value().origin();
}

}  // namespace

PermissionAnswer decideMediaCapture(std::string_view topLevelUri,
                                    std::optional<std::string_view> requestingOrigin,
                                    std::string_view dashboardOrigin) {
  // The grant is tied to the web view's committed top-level document: the host page on the
  // app-local origin gets the camera and microphone with no prompt, as a native application's
  // own window would; any other top-level document, which only a top-level navigation can
  // bring in, is refused rather than given the grant meant for the dashboard. The address is
  // the committed one, since the view's current address already names a navigation's target
  // while the old document still runs.
  if (!hostPageOnTop(topLevelUri)) return PermissionAnswer::Deny;
  // An engine that names the asking frame narrows the grant to the frames the host page
  // itself puts there: the dashboard, and the host page.
  if (requestingOrigin && !sameOrigin(*requestingOrigin, dashboardOrigin) &&
      !sameOrigin(*requestingOrigin, kAppOrigin))
    return PermissionAnswer::Deny;
  return PermissionAnswer::Allow;
}

PermissionAnswer decidePermission(const PermissionRequest& request,
                                  std::string_view dashboardOrigin) {
  switch (request.kind) {
    case PermissionKind::MediaCapture:
    case PermissionKind::DeviceInfo:
      return decideMediaCapture(request.topLevelUri, request.requestingOrigin, dashboardOrigin);
    case PermissionKind::DisplayCapture:
    case PermissionKind::PointerLock: return PermissionAnswer::Deny;
    case PermissionKind::Geolocation:
    case PermissionKind::Notification:
    case PermissionKind::ProtectedMedia:
    case PermissionKind::Other: break;
  }
  return PermissionAnswer::EngineDefault;
}

bool allowPageFullscreen(std::string_view topLevelUri) { return hostPageOnTop(topLevelUri); }

AuthenticationAnswer decideAuthentication(const AuthenticationRequest& request,
                                          std::string_view dashboardOrigin) {
  if (!hostPageOnTop(request.topLevelUri)) return AuthenticationAnswer::WithoutCredentials;
  const auto dashboard = Url::parse(dashboardOrigin);
  if (!dashboard || request.host.empty()) return AuthenticationAnswer::WithoutCredentials;
  const Url& d = dashboard.value();
  const std::uint16_t defaultPort = d.scheme == "https" ? 443 : d.scheme == "http" ? 80 : 0;
  const std::uint16_t dashboardPort = d.port.value_or(defaultPort);
  const std::uint16_t port = request.port ? request.port : defaultPort;
  const bool same = asciiLower(request.scheme) == d.scheme && asciiLower(request.host) == d.host &&
                    port == dashboardPort;
  return same ? AuthenticationAnswer::EngineDefault : AuthenticationAnswer::WithoutCredentials;
}

NavigationAnswer decideNavigation(NavigationKind kind) {
  return kind == NavigationKind::NewWindow ? NavigationAnswer::Ignore : NavigationAnswer::Allow;
}

NavigationAnswer decideResponse(const ResponseFacts& facts) {
  if (facts.isDownloadRequest || facts.isAttachment || !facts.canShowMimeType)
    return NavigationAnswer::Ignore;
  return NavigationAnswer::Allow;
}

bool isAttachmentDisposition(std::string_view contentDisposition) {
  return asciiLower(trim(contentDisposition.substr(0, contentDisposition.find(';')), kHttpSpace)) ==
         "attachment";
}

bool noticeIgnoredResponse(NavigationAnswer answer, UserNavigation& navigation,
                           std::string_view uri) {
  return answer == NavigationAnswer::Ignore && navigation.askedFor(uri);
}

bool saveIgnoredResponse(NavigationAnswer answer, bool saving, UserNavigation& navigation,
                         std::string_view uri) {
  if (answer != NavigationAnswer::Ignore || !saving || !navigation.askedFor(uri)) return false;
  navigation.started(uri, true);
  return true;
}

DownloadAnswer decideDownload(bool userAskedFor, bool saving, bool dialogOpen) {
  if (!userAskedFor) return DownloadAnswer::Cancel;
  if (!saving) return DownloadAnswer::CancelOnceNamed;
  return dialogOpen ? DownloadAnswer::Cancel : DownloadAnswer::AskWhereToSave;
}

DialogAnswer answerDialog(DialogKind kind) {
  DialogAnswer answer;
  // Leaving a page is never held up by a dialog nobody sees.
  answer.confirmed = kind == DialogKind::BeforeUnloadConfirm;
  return answer;
}

DragOperation dragOperation(const DragOffer& offer) {
  if (offer.copy) return DragOperation::Copy;
  if (offer.suggested) return *offer.suggested;
  if (offer.move) return DragOperation::Move;
  if (offer.link) return DragOperation::Link;
  return DragOperation::Refused;
}

std::string_view dragKindName(DragKind kind) {
  switch (kind) {
    case DragKind::Enter: return "enter";
    case DragKind::Over: return "over";
    case DragKind::Drop: return "drop";
    case DragKind::Leave: return "leave";
  }
  return "unknown";
}

std::vector<std::string> pathsFromUriList(std::string_view uriList) {
  std::vector<std::string> paths;
  while (!uriList.empty()) {
    const auto end = uriList.find('\n');
    std::string_view line = uriList.substr(0, end);
    uriList = end == std::string_view::npos ? std::string_view{} : uriList.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line, kHttpSpace);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = fileUriPath(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

DragEvent DragTracker::motion(double x, double y) {
  const DragKind kind = inDrag_ ? DragKind::Over : DragKind::Enter;
  inDrag_ = true;
  x_ = x;
  y_ = y;
  return DragEvent{kind, paths_, x, y};
}

std::optional<DragEvent> DragTracker::dataReceived(std::string_view uriList) {
  paths_ = pathsFromUriList(uriList);
  if (!dropPending_) return std::nullopt;
  DragEvent event{DragKind::Drop, paths_, x_, y_};
  *this = DragTracker{};
  return event;
}

void DragTracker::drop(double x, double y) {
  inDrag_ = true;
  dropPending_ = true;
  x_ = x;
  y_ = y;
}

std::optional<DragEvent> DragTracker::leave() {
  // The engine reports a leave just before a drop: the drop, not a leave, ends that drag.
  if (!inDrag_ || dropPending_) return std::nullopt;
  DragEvent event{DragKind::Leave, {}, x_, y_};
  *this = DragTracker{};
  return event;
}

}  // namespace mirvolt::core
