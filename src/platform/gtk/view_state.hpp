// Everything Mirvolt keeps about one web view on GTK, in one typed record attached to the view,
// and the one handler of the view's load events, which records what is on top after each
// commit (core::onTop) and then tells the listeners that asked, in the order they asked.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bridge/key.hpp"
#include "core/dashboard_origin.hpp"
#include "core/program/context.hpp"
#include "core/web_view/capture_requests.hpp"
#include "core/web_view/print_gate.hpp"
#include "core/web_view/top_document.hpp"
#include "core/web_view/user_navigation.hpp"
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {

/// A drag over the view, which the shell takes before web content (drag_and_drop.cpp).
struct DragState {
  DragState() = default;
  DragState(const DragState&) = delete;
  DragState& operator=(const DragState&) = delete;
  ~DragState();

  core::DragTracker tracker;
  guint pendingLeave =
      0;  ///< GTK reports a leave just before a drop: wait a turn to tell them apart
};

/// The parts of a view's state that the file using them defines: the activating click's guard
/// (first_click.cpp), the menu's targets (menu_bar.cpp), the key route (key_router.cpp), the
/// watch on the dashboard frame's document (frame_watch.cpp) and the window's notices
/// (window_notices.cpp), the site bar (site_bar.cpp) and a blank new window's wait for its
/// address (dashboard_windows.cpp). Each of those files defines its overload of the one deleter.
struct FirstClickState;
struct MenuState;
struct KeyRoute;
struct FrameWatch;
class WindowNotices;
struct SiteBar;
struct AwaitedWindow;
struct PartDeleter {
  void operator()(FirstClickState* part) const;
  void operator()(MenuState* part) const;
  void operator()(KeyRoute* part) const;
  void operator()(FrameWatch* part) const;
  void operator()(WindowNotices* part) const;
  void operator()(SiteBar* part) const;
  void operator()(AwaitedWindow* part) const;
};
/// A part of a view's state, owned by it.
template <typename Part>
using OwnedPart = std::unique_ptr<Part, PartDeleter>;

/// Called after each top-level commit, once the state names the new document.
using CommitListener = std::function<void(WebKitWebView*, const core::OnTop&)>;
/// Called when a top-level load has finished.
using FinishListener = std::function<void(WebKitWebView*)>;

/// A navigation decided already, held until the cookie rules are settled.
struct HeldNavigation {
  GObjectPtr<WebKitPolicyDecision> decision;
  bool allow = true;
};

struct ViewState {
  /// The application context the view was made from (createWebView).
  const core::AppContext* context = nullptr;
  /// The address of the document the view last committed, "" before the first commit: the
  /// top-level document that can be running. The view's "uri" property moves to a new address
  /// as soon as a navigation starts, while the old document still runs, so decisions about who
  /// is asking (the bridge's origin, camera and microphone grants) use this instead.
  std::string committedUri;
  /// What the committed address puts on top.
  core::OnTop onTop;
  /// The user's last navigation, which tells a download the user asked for from a script's.
  core::UserNavigation userNavigation;
  /// Whether page content may open the print dialog now (print_policy.cpp).
  core::PrintGate printing;
  /// The capture grants of the committed document (permission_policy.cpp).
  core::CaptureRequests captureRequests{core::kDashboardOrigin};
  /// The capture calls page content makes, before the engine sees them (permission_policy.cpp).
  core::CaptureCalls captureCalls{[]() -> std::optional<std::string> {
    auto ticket = core::bridge::randomHex(16);
    if (!ticket) return std::nullopt;
    return std::move(ticket).value();
  }};
  /// The third-party cookie rules are in the view's content manager (cookie_policy.cpp).
  bool cookieRulesInPlace = false;
  /// While the first window's rules are loaded or made, with its host page already loading: the
  /// navigations that wait for them, each with the answer it was given (navigation_policy.cpp).
  /// Empty (no value) for every other view and once the rules are settled.
  std::optional<std::vector<HeldNavigation>> awaitingCookieRules;
  /// The view was made related to another (a window a page opened): it shares that view's
  /// content manager, whose scripts and message handlers are in place already.
  bool sharesContentManager = false;
  /// The run was given an empty cookie store, since the rules could not be made.
  bool emptyCookieStore = false;
  DragState drag;
  OwnedPart<FirstClickState> firstClick;
  OwnedPart<MenuState> menu;
  OwnedPart<KeyRoute> keyRoute;
  OwnedPart<FrameWatch> frameWatch;
  /// Only the main window's view has notices (the readiness check's has none).
  OwnedPart<WindowNotices> notices;
  /// The bar that names the site off the host page; only a window's view has one.
  OwnedPart<SiteBar> siteBar;
  /// A blank new window waiting for the address its opener gives it (dashboard_windows.cpp).
  OwnedPart<AwaitedWindow> awaited;

  std::vector<CommitListener> commitListeners;
  std::vector<FinishListener> finishListeners;
  std::vector<FinishListener> nextFinishListeners;  ///< each called once, then dropped
};

/// The view's state, attached (with the load handler) on the first call; make that call before
/// the view's first load. It lives as long as the view.
ViewState& viewState(WebKitWebView* view);

/// Whether the host page is the view's committed top-level document.
bool hostPageOnTop(WebKitWebView* view);

/// Adds a listener of the view's top-level commits.
void onTopLevelCommit(WebKitWebView* view, CommitListener listener);

/// Adds a listener of the view's finished top-level loads.
void onTopLevelFinish(WebKitWebView* view, FinishListener listener);

/// Adds a listener of the view's next finished top-level load only.
void onNextTopLevelFinish(WebKitWebView* view, FinishListener listener);

}  // namespace mirvolt::gtk
