// What the web view does when page content asks for something: permissions, new windows,
// navigation, downloads, script dialogs and drag and drop. The backend maps its engine's
// signals onto these decisions and carries the answers back; nothing here knows the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/web_view/user_navigation.hpp"

namespace mirvolt::core {

/// The answer to a permission request of page content.
enum class PermissionAnswer {
  Allow,          ///< granted with no prompt
  Deny,           ///< refused with no prompt
  EngineDefault,  ///< not ours to decide: the engine's own default applies
};

/// The permission requests the web view can put to the shell.
enum class PermissionKind {
  MediaCapture,    ///< camera and microphone
  DisplayCapture,  ///< the screen or a window (getDisplayMedia)
  DeviceInfo,      ///< listing capture devices with their labels (enumerateDevices)
  PointerLock,     ///< hiding and capturing the pointer (requestPointerLock)
  Geolocation,
  Notification,
  ProtectedMedia,  ///< encrypted media key systems
  Other,           ///< anything else the engine may add
};

/// What the shell knows about a permission request: its kind, the address of the web view's
/// committed top-level document, and for capture the security origin of the frame that asks,
/// when the engine names that frame (WKWebView does, WebKitGTK does not).
struct PermissionRequest {
  PermissionKind kind = PermissionKind::Other;
  std::string_view topLevelUri;
  std::optional<std::string_view> requestingOrigin = std::nullopt;
};

/// Camera and microphone: granted at once while the committed top-level document is the
/// app-local host page. When the engine names the requesting frame's origin, that origin must
/// also be the dashboard origin or the app-local origin. When it names none (WebKitGTK), the
/// host page and every frame in it that may use capture are granted: the dashboard frame, and
/// whatever the dashboard delegates capture to with an allow attribute. Once a top-level
/// navigation has replaced the host page, the site that replaced it gets nothing.
[[nodiscard]] PermissionAnswer decideMediaCapture(std::string_view topLevelUri,
                                                  std::optional<std::string_view> requestingOrigin,
                                                  std::string_view dashboardOrigin);

/// Every permission request in one place. Screen capture and pointer lock are refused
/// everywhere: a page could otherwise read the whole screen or hold the pointer in a window
/// with no address bar. dashboardOrigin is the build's dashboard origin.
[[nodiscard]] PermissionAnswer decidePermission(const PermissionRequest& request,
                                                std::string_view dashboardOrigin);

/// Whether page content may make the window full screen (requestFullscreen): only while the
/// top-level document is the host page, so a page reached by a top-level navigation cannot
/// take the whole screen in a window that shows no address. The menu's full-screen item is
/// the user's and is not asked.
[[nodiscard]] bool allowPageFullscreen(std::string_view topLevelUri);

/// An HTTP authentication challenge (401 or 407) as the engine reports it: the origin of the
/// server that asks, and the web view's committed top-level address.
struct AuthenticationRequest {
  std::string_view scheme;
  std::string_view host;
  std::uint16_t port = 0;  ///< 0 when the engine names none: the scheme's default
  std::string_view topLevelUri;
};

enum class AuthenticationAnswer {
  WithoutCredentials,  ///< no dialog: the request goes on without credentials (the server's 401
                       ///< page)
  EngineDefault,       ///< the engine's own sign-in dialog, which names the host
};

/// Only the dashboard (its exact origin) framed by the host page may ask the user to sign in;
/// any other site, or any page once the host page has been navigated away, goes on without, so
/// a hostile frame cannot put its own text into a password dialog of the application.
[[nodiscard]] AuthenticationAnswer decideAuthentication(const AuthenticationRequest& request,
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

/// What the engine knows about a response before it shows it.
struct ResponseFacts {
  bool canShowMimeType = true;     ///< the engine can display the response's media type
  bool isAttachment = false;       ///< Content-Disposition: attachment
  bool isDownloadRequest = false;  ///< the navigation asked to download (a download attribute)
};

/// Whether a Content-Disposition header's value names an attachment: its disposition type (the
/// text before the first ";", without surrounding space and tab, in any letter case) is
/// "attachment". An empty value (no header) names none.
[[nodiscard]] bool isAttachmentDisposition(std::string_view contentDisposition);

/// A response is shown when the engine can show it and it is not meant as a download;
/// otherwise it is ignored, so it is never saved.
[[nodiscard]] NavigationAnswer decideResponse(const ResponseFacts& facts);

/// Whether the window tells the user that a response was not shown, after decideResponse:
/// only for an ignored response that the user's own navigation asked for. The navigation is
/// asked only then, since it answers yes once: a response that is shown uses up nothing.
[[nodiscard]] bool noticeIgnoredResponse(NavigationAnswer answer, UserNavigation& navigation,
                                         std::string_view uri);

/// Whether an ignored response is saved instead, as a download (builds with MIRVOLT_DOWNLOADS):
/// only one the user's own navigation asked for. The navigation is then asked for the address
/// again, so that the download it turns into is known as the user's (and the notice of
/// noticeIgnoredResponse is not shown: nothing was dropped).
[[nodiscard]] bool saveIgnoredResponse(NavigationAnswer answer, bool saving,
                                       UserNavigation& navigation, std::string_view uri);

/// What becomes of a download the engine started. Cancelled ones are cancelled before they
/// have a destination, so no file is written and no dialog appears.
enum class DownloadAnswer {
  Cancel,           ///< at once, with no notice: a script started it
  CancelOnceNamed,  ///< as soon as the engine names the file, which the notice then names
  AskWhereToSave,   ///< the save dialog asks where (core/web_view/downloads.hpp)
};

/// `userAskedFor`: the user's own navigation asked for the download's address
/// (UserNavigation::askedFor). `saving`: the build saves downloads (MIRVOLT_DOWNLOADS).
/// `dialogOpen`: a save dialog is up already, so a second click's download waits for none and
/// is cancelled quietly rather than stack dialogs.
[[nodiscard]] DownloadAnswer decideDownload(bool userAskedFor, bool saving = false,
                                            bool dialogOpen = false);

/// The script dialogs a page can open.
enum class DialogKind { Alert, Confirm, Prompt, BeforeUnloadConfirm };

/// The shell's answer to a script dialog: nothing is shown (handled), and the value the
/// page's call returns.
struct DialogAnswer {
  bool handled = true;                    ///< the shell took it: nothing is shown
  bool confirmed = false;                 ///< confirm's result; for beforeunload, leave the page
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

/// An operation a drag's source may allow: what becomes of what is dragged.
enum class DragOperation { Refused, Copy, Move, Link };

/// What the engine says a drag's source allows, and the operation it suggests when it names
/// one (GTK does, AppKit does not).
struct DragOffer {
  bool copy = false;
  bool move = false;
  bool link = false;
  std::optional<DragOperation> suggested = std::nullopt;
};

/// The operation the web view answers a drag with, on every motion: copy whenever the source
/// allows it, as the shell only reads what is dropped; otherwise the source's own suggestion,
/// and without one the first it allows of move and link. Refused when it allows none of them (X11
/// keeps "None" as a macro).
[[nodiscard]] DragOperation dragOperation(const DragOffer& offer);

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

}  // namespace mirvolt::core
