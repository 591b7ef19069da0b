#include "shell/web_policy.hpp"

#include <algorithm>
#include <cctype>

#include "shell/app_origin.hpp"
#include "shell/text.hpp"
#include "shell/url.hpp"

namespace mirvolt::shell {
namespace {

// Whether host belongs to the site named by domain: the host itself, or a registrable domain
// that the host is a subdomain of ("example.com" for "dash.example.com"). A domain of one
// label only counts as the host itself, so "com" never covers every ".com" host.
bool host_in_site(std::string_view host, std::string_view domain) {
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  if (host == domain) return true;
  if (domain.find('.') == std::string_view::npos) return false;
  return host.size() > domain.size() + 1 && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// The path of a file: URI on the local host, percent-decoded; nothing for anything else.
std::optional<std::string> file_uri_path(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size() || asciiLower(uri.substr(0, scheme.size())) != scheme)
    return std::nullopt;
  std::string_view rest = uri.substr(scheme.size());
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
bool same_origin(std::string_view a, std::string_view b) {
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
  if (!isAppLocalUrl(topLevelUri)) return PermissionAnswer::Deny;
  // An engine that names the asking frame narrows the grant to the frames the host page
  // itself puts there: the dashboard, and the host page.
  if (requestingOrigin && !same_origin(*requestingOrigin, dashboardOrigin) &&
      !same_origin(*requestingOrigin, kAppOrigin))
    return PermissionAnswer::Deny;
  return PermissionAnswer::Allow;
}

PermissionAnswer decideWebsiteDataAccess(std::string_view requestingDomain,
                                         std::string_view currentDomain,
                                         std::string_view topLevelUri,
                                         std::string_view dashboardOrigin) {
  if (!isAppLocalUrl(topLevelUri)) return PermissionAnswer::Deny;
  if (asciiLower(currentDomain) != kAppHost) return PermissionAnswer::Deny;
  const auto dashboard = Url::parse(dashboardOrigin);
  if (!dashboard) return PermissionAnswer::Deny;
  return host_in_site(dashboard.value().host, asciiLower(requestingDomain)) ? PermissionAnswer::Allow
                                                                        : PermissionAnswer::Deny;
}

PermissionAnswer decidePermission(const PermissionRequest& request,
                                  std::string_view dashboardOrigin) {
  switch (request.kind) {
    case PermissionKind::MediaCapture:
    case PermissionKind::DeviceInfo:
      return decideMediaCapture(request.topLevelUri, request.requestingOrigin, dashboardOrigin);
    case PermissionKind::WebsiteDataAccess:
      return decideWebsiteDataAccess(request.requestingDomain, request.currentDomain,
                                     request.topLevelUri, dashboardOrigin);
    case PermissionKind::Geolocation:
    case PermissionKind::Notification:
    case PermissionKind::ProtectedMedia:
    case PermissionKind::Other:
      break;
  }
  return PermissionAnswer::EngineDefault;
}

NavigationAnswer decideNavigation(NavigationKind kind) {
  return kind == NavigationKind::NewWindow ? NavigationAnswer::Ignore : NavigationAnswer::Allow;
}

bool decideNewWindow() { return false; }

NavigationAnswer decideResponse(const ResponseFacts& facts) {
  if (facts.isDownloadRequest || facts.isAttachment || !facts.canShowMimeType)
    return NavigationAnswer::Ignore;
  return NavigationAnswer::Allow;
}

DownloadAnswer decideDownload() { return DownloadAnswer::Cancel; }

DialogAnswer answerDialog(DialogKind kind) {
  DialogAnswer answer;
  // Leaving a page is never held up by a dialog nobody sees.
  answer.confirmed = kind == DialogKind::BeforeUnloadConfirm;
  return answer;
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
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = file_uri_path(line)) paths.push_back(std::move(*path));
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

void DragEventSink::post(const DragEvent& event) {
  ++posted_;
  if (listener_) listener_(event);
}

}  // namespace mirvolt::shell
