// Which new-window requests of page content open a window of Mirvolt's own. A build may let the
// dashboard open its own pages in windows of their own (a notebook server opens each notebook
// in one); everything else is dropped, with a notice when the user's click asked for it.
#pragma once

#include <cstddef>
#include <string_view>

namespace mirvolt::core {

/// What becomes of a request for a new window.
enum class NewWindowAnswer {
  Drop,          ///< nothing opens and nothing is said: a script asked without the user's click
  Notice,        ///< nothing opens; the notice says so (with "Open in Browser" for a web address)
  Open,          ///< a window of Mirvolt's own shows the address
  AwaitAddress,  ///< a blank window (window.open('')) that its opener navigates afterwards: a
                 ///< view no one sees holds it until the address is known, then ask again
};

/// A request for a new window as the engine reports it.
struct NewWindowRequest {
  std::string_view url;      ///< "" or about:blank when the opener gives no address yet
  bool userGesture = false;  ///< the user's click or key caused it
};

/// What the build allows and how many windows are open or held already.
struct NewWindowRules {
  bool dashboardWindows = false;  ///< the build's MIRVOLT_DASHBOARD_WINDOWS
  std::string_view dashboardOrigin;
  std::size_t windowsOpen = 0;  ///< Mirvolt's windows now, held blank ones included
};

/// Most windows Mirvolt keeps open at once: past this a click's window is dropped with the
/// notice, so that a page cannot cover the screen with windows one click at a time.
inline constexpr std::size_t kMostWindows = 12;

/// A request without the user's gesture is dropped silently, as a popup blocker would (a
/// flood of them shows nothing). A blank one waits for its address, with the option on or off:
/// off, the address is still what the notice's "Open in Browser" needs. An address on the
/// dashboard's own origin opens a window when the build allows it and fewer than kMostWindows
/// are open; every other address gets the notice.
[[nodiscard]] NewWindowAnswer decideNewWindow(const NewWindowRequest& request,
                                              const NewWindowRules& rules);

/// A held blank window's first address, set by its opener: decided as the user's click that
/// opened the window (it had the gesture), with the held window itself not counted against
/// kMostWindows, since it is one of `rules.windowsOpen` already.
[[nodiscard]] NewWindowAnswer decideAwaitedAddress(std::string_view url, NewWindowRules rules);

/// Whether the user's input asked for a new window, as WKWebView tells it: a link the user
/// activated, or any request at all while the engine's own popup blocker is on (WKPreferences'
/// javaScriptCanOpenWindowsAutomatically off, its default), which lets a script's window.open
/// through only within the user's click.
[[nodiscard]] bool newWindowByUser(bool linkActivated, bool scriptsOpenWindowsFreely);

/// Whether an address is no address yet: empty, or about:blank (any letter case, with a query
/// or fragment or not), which is what a blank window's first load shows.
[[nodiscard]] bool isBlankAddress(std::string_view url);

}  // namespace mirvolt::core
