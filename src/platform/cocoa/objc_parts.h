// The macOS backend's Objective-C declarations shared between its .mm files. Only the backend's
// own .mm files include this header; the rest of the program sees the plain C++ headers next to
// it (menu_bar.hpp, main_window.hpp, console_writer.hpp) and core/program/backend.hpp.
#pragma once

#ifndef __OBJC__
#error "objc_parts.h is for the macOS backend's Objective-C++ files only"
#endif

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/menus/view_shortcuts.hpp"
#include "core/notices/frame_document.hpp"
#include "core/notices/frame_failure.hpp"
#include "core/notices/notice.hpp"
#include "core/notices/recovery.hpp"
#include "core/program/context.hpp"
#include "core/result.hpp"
#include "core/web_view/web_policy.hpp"

namespace mirvolt::cocoa {

/// UTF-8 text as an autoreleased NSString (invalid UTF-8 gives an empty string, never nil).
NSString* toNSString(std::string_view text);
/// An NSString as UTF-8; nil gives "".
std::string fromNSString(NSString* text);
/// A frame's security origin in its serialised form: protocol "://" host, and ":" port when the
/// engine reports one (it reports 0 for the protocol's default port).
std::string serialisedOrigin(WKSecurityOrigin* origin);

/// Whether an appearance is the dark one; before macOS 10.14 there is none.
bool appearanceIsDark(NSAppearance* appearance);

/// What an Objective-C exception says: its name and reason, on one line.
std::string describe(NSException* exception);

/// Runs one set-up step (which fails with a description of what failed) and turns an exception
/// it raises into such a failure. AppKit and WebKit raise NSException rather than
/// return an error (setURLSchemeHandler:forURLScheme: does for a scheme WebKit handles itself);
/// caught here, such a failure takes the shell's reporting path instead of ending the process
/// past it.
template <class Step>
core::Result<void> catchingExceptions(Step&& step) {
  try {
    @try {
      return step();
    } @catch (NSException* exception) {
      return core::Error{describe(exception)};
    }
  } catch (const std::exception& e) {
    return core::Error{e.what()};
  }
}

/// Injects the bridge's page-side scripts into the top-level documents of the web views made
/// with this controller and registers the bridge's message handler in the bridge's own script
/// world. The controller keeps the handler for the life of the process. Fails when the per-run
/// key cannot be made.
core::Result<void> installBridge(WKUserContentController* controller,
                                 const core::AppContext& context, const core::WindowConfig& window);

}  // namespace mirvolt::cocoa

@class MirvoltWebView;
@class MirvoltWebPolicies;

namespace mirvolt::cocoa {

/// One of Mirvolt's windows around a web view made with `configuration`, set up as the first
/// window is (main_window.mm): the same delegates, notices and view settings. Not yet shown;
/// nothing is loaded. For a page's new window the configuration is the one WebKit gives, which
/// carries the opener's content controller, scheme handler and data store.
core::Result<MirvoltWebView*> makeWindow(const core::WindowConfig& record,
                                         const core::AppContext& context,
                                         WKWebViewConfiguration* configuration);
/// Shows the window of a view makeWindow made, in front.
void showWindowOf(WKWebView* webView);
/// Closes the window of a view makeWindow made (a blank one that got no address to show).
void closeWindowOf(WKWebView* webView);
/// Mirvolt's windows that are not closed, held blank ones included.
std::size_t openWindowCount();
/// The policies of a view makeWindow made.
MirvoltWebPolicies* policiesOf(WKWebView* webView);

}  // namespace mirvolt::cocoa

/// Answers every request on the app-local scheme from the context's asset table.
@interface MirvoltSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithContext:(const mirvolt::core::AppContext*)context;
@end

/// The window's notices over the web view, as core::NoticeController decides them: the failure
/// notice while the dashboard's document cannot be shown, with the retries that end it, the
/// waiting notice, the short notice for a request of the user's own that is dropped, and the
/// recovery from an ended web content process. Each method reports one thing the web view saw.
@interface MirvoltWindowNotices : NSObject
- (instancetype)initWithWebView:(WKWebView*)webView;
/// A top-level document was committed at `address`; only the host page has the dashboard frame.
- (void)topLevelCommitted:(const std::string&)address;
/// The dashboard frame's document: its response, and its end (finished or failed).
- (void)frameResponse:(const mirvolt::core::FrameResponse&)response;
- (void)frameFinished;
- (void)frameFailed:(const mirvolt::core::FrameLoadReport&)failure;
- (void)webProcessEnded:(mirvolt::core::WebProcessEnd)why;
- (void)droppedRequest:(const mirvolt::core::DroppedRequest&)request;
/// A download's progress or result (core::SaveProgress).
- (void)downloadNotice:(const mirvolt::core::Notice&)notice;
@end

/// The web view's navigation, download, dialog, file-choosing and permission answers, each
/// taken from the core's decisions (shell/web_policy.hpp).
@interface MirvoltWebPolicies : NSObject <WKNavigationDelegate, WKUIDelegate>
/// Where frame failures and dropped requests go (not retained: the window keeps both).
@property(nonatomic, assign) MirvoltWindowNotices* notices;
/// The application context, for the build's options and the window record.
@property(nonatomic, assign) const mirvolt::core::AppContext* context;
/// A page asked for this view's window: the page's window.close() closes it.
@property(nonatomic, assign) BOOL openedByPage;
/// Makes the view a blank new window that waits for the address its opener gives it: that
/// first address decides (core::decideNewWindow) whether its window is shown or it is closed
/// with the notice in the opener's window.
- (void)awaitAddressForOpener:(MirvoltWindowNotices*)openerNotices;
@end

/// Saves one download the user asked for (macOS 11.3): the save panel asks where, with the
/// core's name and the Downloads folder, and asks itself before replacing a file; the result
/// goes to the window's notices.
API_AVAILABLE(macos(11.3))
@interface MirvoltDownloadSaver : NSObject <WKDownloadDelegate>
- (instancetype)initWithNotices:(MirvoltWindowNotices*)notices window:(NSWindow*)window;
/// Whether a save panel is up now (core::decideDownload).
+ (BOOL)panelOpen;
@end

/// The main window's web view. It takes every drag before web content sees it and turns it
/// into the shell's own drag event; it passes the click that activates an inactive window on
/// only when the window record accepts first clicks.
/// Its context menu is trimmed in context_menu.mm, its background in host_page_background.mm.
@interface MirvoltWebView : WKWebView
/// Back, forward, reload or home, as the view's key equivalents and context menu ask.
- (void)performViewCommand:(mirvolt::core::view::ViewCommand)command;
/// The window record's acceptFirstMouse (NO until set).
- (void)setAcceptFirstMouse:(BOOL)accept;
/// The address of the top-level document the view last committed ("" before the first), set
/// by the navigation delegate. The view's URL already names a navigation's target while the old
/// document still runs, so every answer that depends on the document on top reads this.
- (const std::string&)committedAddress;
- (void)setCommittedAddress:(const std::string&)address;
@end

@interface MirvoltWebView (HostPageBackground)
/// Paints the host page's background for the view's appearance until the page paints its own;
/// called before the first load, and again by the view whenever its appearance changes.
- (void)paintHostPageBackground;
@end
