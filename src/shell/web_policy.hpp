// What the web view does when page content asks for something: permissions, new windows,
// navigation, downloads, script dialogs and drag and drop. The backend maps its engine's
// signals onto these decisions and carries the answers back; nothing here knows the engine.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::shell {

/// The answer to a permission request of page content.
enum class PermissionAnswer {
  Allow,          ///< granted with no prompt
  Deny,           ///< refused with no prompt
  EngineDefault,  ///< not ours to decide: the engine's own default applies
};

/// The permission requests the web view can put to the shell.
enum class PermissionKind {
  MediaCapture,       ///< camera, microphone (and screen) capture
  DeviceInfo,         ///< listing capture devices with their labels (enumerateDevices)
  WebsiteDataAccess,  ///< a third-party frame asks for its cookies (document.requestStorageAccess)
  Geolocation,
  Notification,
  ProtectedMedia,     ///< encrypted media key systems
  Other,              ///< anything else the engine may add
};

/// What the shell knows about a permission request: its kind, the address of the web view's
/// committed top-level document, for website-data access the two registrable domains the
/// engine names (the frame that asks and the top-level page it is in), and for capture the
/// security origin of the frame that asks, when the engine names that frame (WKWebView does,
/// WebKitGTK does not).
struct PermissionRequest {
  PermissionKind kind = PermissionKind::Other;
  std::string_view topLevelUri;
  std::string_view requestingDomain;
  std::string_view currentDomain;
  std::optional<std::string_view> requestingOrigin = std::nullopt;
};

/// Camera and microphone: granted at once while the committed top-level document is the
/// app-local host page. When the engine names the requesting frame's origin, that origin must
/// also be the dashboard origin or the app-local origin, so a frame the dashboard embeds from
/// elsewhere gets nothing; when it names none, the host page and every frame in it are granted.
/// Once a top-level navigation has replaced the host page, the site that replaced it gets
/// nothing.
[[nodiscard]] PermissionAnswer decideMediaCapture(std::string_view topLevelUri,
                                                  std::optional<std::string_view> requestingOrigin,
                                                  std::string_view dashboardOrigin);

/// Storage access for a third-party frame: granted only to the dashboard's site (its host or a
/// registrable domain the host belongs to) while the top-level page is the host page on the
/// app-local origin; every other third party keeps the engine's refusal.
[[nodiscard]] PermissionAnswer decideWebsiteDataAccess(std::string_view requestingDomain,
                                                       std::string_view currentDomain,
                                                       std::string_view topLevelUri,
                                                       std::string_view dashboardOrigin);

/// Every permission request in one place; dashboardOrigin is the build's dashboard origin.
[[nodiscard]] PermissionAnswer decidePermission(const PermissionRequest& request,
                                                std::string_view dashboardOrigin);

/// Where a navigation would take place.
enum class NavigationKind {
  TopLevel,   ///< the top-level document (replaces the host page)
  Frame,      ///< inside a frame
  NewWindow,  ///< a new window or tab (window.open, target=_blank, a form aimed at one)
};

enum class NavigationAnswer { Allow, Ignore };

/// Navigations in frames and of the top level are allowed; new windows are dropped.
[[nodiscard]] NavigationAnswer decideNavigation(NavigationKind kind);

/// Whether a new web view may be created for page content: never, nothing opens.
[[nodiscard]] bool decideNewWindow();

/// What the engine knows about a response before it shows it.
struct ResponseFacts {
  bool canShowMimeType = true;  ///< the engine can display the response's media type
  bool isAttachment = false;    ///< Content-Disposition: attachment
  bool isDownloadRequest = false;  ///< the navigation asked to download (a download attribute)
};

/// A response is shown when the engine can show it and it is not meant as a download;
/// otherwise it is ignored, so it is never saved.
[[nodiscard]] NavigationAnswer decideResponse(const ResponseFacts& facts);

/// A download the engine started anyway: always cancelled, so no file is written and no
/// dialog appears.
enum class DownloadAnswer { Cancel };
[[nodiscard]] DownloadAnswer decideDownload();

/// The script dialogs a page can open.
enum class DialogKind { Alert, Confirm, Prompt, BeforeUnloadConfirm };

/// The shell's answer to a script dialog: nothing is shown (handled), and the value the
/// page's call returns.
struct DialogAnswer {
  bool handled = true;                  ///< the shell took it: nothing is shown
  bool confirmed = false;               ///< confirm's result; for beforeunload, leave the page
  std::optional<std::string> promptText;  ///< prompt's result; nullopt returns null
};
[[nodiscard]] DialogAnswer answerDialog(DialogKind kind);

/// A drag over the web view as the shell reports it, before (and instead of) web content.
enum class DragKind { Enter, Over, Drop, Leave };

struct DragEvent {
  DragKind kind = DragKind::Enter;
  std::vector<std::string> paths;  ///< local file paths the drag holds (may be empty)
  double x = 0, y = 0;             ///< pointer position from the web view's top left corner

  friend bool operator==(const DragEvent&, const DragEvent&) = default;
};

[[nodiscard]] std::string_view dragKindName(DragKind kind);

/// The local file paths named by a text/uri-list payload (RFC 2483): one URI a line, CRLF or
/// LF, "#" lines are comments; only file: URIs on the local host count, percent-decoded.
/// Anything else (http links, malformed escapes, embedded NULs) is skipped.
[[nodiscard]] std::vector<std::string> pathsFromUriList(std::string_view uriList);

/// Turns the engine-level drag signals of one web view into the shell's drag events: the
/// first motion of a drag is Enter, later ones Over; a drop is reported when its data
/// arrives, with the position of the drop; leaving ends the drag.
class DragTracker {
 public:
  /// The pointer moved over the view during a drag; paths are those known so far.
  DragEvent motion(double x, double y);
  /// The data of the drag arrived (asked for on entry or on drop). Returns the Drop event
  /// when a drop is pending, otherwise nothing (the paths are kept for later events).
  std::optional<DragEvent> dataReceived(std::string_view uriList);
  /// The user dropped at (x, y); the Drop event follows when its data arrives.
  void drop(double x, double y);
  /// The drag left the view (or ended). Nothing when no drag is in progress.
  std::optional<DragEvent> leave();

  [[nodiscard]] bool inDrag() const { return inDrag_; }
  [[nodiscard]] bool dropPending() const { return dropPending_; }

 private:
  bool inDrag_ = false;
  bool dropPending_ = false;
  double x_ = 0, y_ = 0;
  std::vector<std::string> paths_;
};

/// Where the shell's drag events go: the window's event loop. The program registers no
/// listener, so by default an event is counted and dropped.
class DragEventSink {
 public:
  using Listener = std::function<void(const DragEvent&)>;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  void post(const DragEvent& event);
  [[nodiscard]] std::size_t posted() const { return posted_; }

 private:
  Listener listener_;
  std::size_t posted_ = 0;
};

}  // namespace mirvolt::shell
