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

/// Removes, in the background, all the store keeps for each site the core does not keep
/// (website_data_cleanup.mm). Called once, before the host page loads.
void removeOtherSitesData(WKWebsiteDataStore* store);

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

/// Reads the dashboard's saved local storage from the application's data folder and puts the
/// storage script and its handler into the controller, in their own content world (macOS 11;
/// before that the storage lasts the run, as the handler would be every frame's).
void installLocalStorage(WKUserContentController* controller, const core::AppContext& context);

/// Whether a dashboard document has reported its map in this run.
bool storageDocumentReported();

/// Asks the dashboard frame of `webView` for its last map; `written` runs once it is written.
void askFinalMap(WKWebView* webView, void (^written)(void));

/// The answer to applicationShouldTerminate: (the Quit item, the Dock's quit, closing the last
/// window, SIGTERM): the core's quit handshake hides the window and asks the frame for its last
/// map first, and answers the system once it is written or a short wait has passed.
NSApplicationTerminateReply terminateAfterLastSave(NSApplication* application);

/// SIGTERM asks the application to terminate, through the same handshake.
void terminateOnSigterm();
/// The capture guard's script in every frame's page world and its handler (macOS 11 and later),
/// answered by core::CaptureCalls.
void installCaptureGuard(WKUserContentController* controller);
/// A new top-level document was committed: capture calls in flight end with the old one.
void captureDocumentCommitted();
/// The web content process ended: the capture calls it used up are gone with it.
void captureWebProcessReplaced();

/// Puts the third-party cookie rules (core::thirdPartyCookieRules) into the web view's content
/// controller, from the rule-list store's cache when they were compiled before, and calls
/// `done` once they are in place or have failed (then no site keeps cookies in this run, on
/// macOS 14 and later). The host page's first load waits for `done`.
void installCookieRules(WKWebView* webView, void (^done)(void));
/// Sets the data store's cookie policy for the committed top-level document
/// (core::cookieAcceptanceFor; macOS 14 and later, before that the engine's default stays).
void applyCookieAcceptance(WKWebView* webView, const std::string& topLevelUri);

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

/// The window's content: its own bars, each in a strip at the top, and the web view below them.
@interface MirvoltWindowColumn : NSView
- (instancetype)initWithFrame:(NSRect)frame webView:(NSView*)webView;
/// Adds a bar below the ones before it; a hidden bar takes no room.
- (void)addBar:(NSView*)bar;
/// Lays the bars and the web view out again, after a bar was shown or hidden.
- (void)tile;
@end

/// The window's notices above the web view, as core::NoticeController decides them: the failure
/// notice while the dashboard's document cannot be shown, with the retries that end it, the
/// waiting notice, the short notice for a request of the user's own that is dropped, and the
/// recovery from an ended web content process. Each method reports one thing the web view saw.
@interface MirvoltWindowNotices : NSObject
/// The notice's strip goes into `column`.
- (instancetype)initWithWebView:(WKWebView*)webView column:(MirvoltWindowColumn*)column;
/// A top-level document was committed at `address`; only the host page has the dashboard frame.
- (void)topLevelCommitted:(const std::string&)address;
/// The dashboard frame's document: its response, and its end (finished or failed).
- (void)frameResponse:(const mirvolt::core::FrameResponse&)response;
- (void)frameFinished;
- (void)frameFailed:(const mirvolt::core::FrameLoadReport&)failure;
- (void)webProcessEnded:(mirvolt::core::WebProcessEnd)why;
- (void)droppedRequest:(const mirvolt::core::DroppedRequest&)request;
/// A dialog of the page's (the open panel) opened or closed.
- (void)dialogOpened;
- (void)dialogClosed;
/// A download's progress or result (core::SaveProgress).
- (void)downloadNotice:(const mirvolt::core::Notice&)notice;
@end

@class MirvoltSiteBar;

/// The web view's navigation, download, dialog, file-choosing and permission answers, each
/// taken from the core's decisions (shell/web_policy.hpp).
@interface MirvoltWebPolicies : NSObject <WKNavigationDelegate, WKUIDelegate>
/// Where frame failures and dropped requests go (not retained: the window keeps both).
@property(nonatomic, assign) MirvoltWindowNotices* notices;
/// What is told of each top-level commit besides the notices (not retained: the window keeps it).
@property(nonatomic, assign) MirvoltSiteBar* siteBar;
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

/// The bar that names the shown site while a document other than the host page is on top, with
/// "Back to the Dashboard" (core::siteBarFor). One per web view, in its window's column.
@interface MirvoltSiteBar : NSView
- (instancetype)initWithWebView:(MirvoltWebView*)webView column:(MirvoltWindowColumn*)column;
- (void)topLevelCommitted:(const std::string&)address;
@end

@interface MirvoltWebView (HostPageBackground)
/// Paints the host page's background for the view's appearance until the page paints its own;
/// called before the first load, and again by the view whenever its appearance changes.
- (void)paintHostPageBackground;
@end
