// The main window on macOS: an NSWindow from the window record, its content view a column of the
// window's own bars (the site bar, the notice) above the web view with the app-local scheme, the
// bridge, the page-facing answers and the default persistent website-data store.
#include "platform/cocoa/main_window.hpp"

#import "platform/cocoa/objc_parts.h"

#include <string>
#include <utility>
#include <vector>

#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/view_settings.hpp"

namespace mirvolt::cocoa {
namespace {

NSWindowStyleMask styleMaskFor(const core::WindowConfig& record) {
  if (!record.decorations) return NSWindowStyleMaskBorderless;
  // The standard opaque title bar; titleBarStyle "visible" adds nothing to it.
  NSWindowStyleMask mask = NSWindowStyleMaskTitled;
  if (record.closable) mask |= NSWindowStyleMaskClosable;
  if (record.minimizable) mask |= NSWindowStyleMaskMiniaturizable;
  if (record.resizable) mask |= NSWindowStyleMaskResizable;
  return mask;
}

// The shell's view scripts (src/core/page_scripts/js), in their own content world (macOS 11): the
// host page keeps the keyboard in the dashboard frame, the frame's document hands it to the
// element the dashboard chose (with a page-world part that notes refused focus() calls), and the
// frame reloads itself when the host page asks. The key equivalents are the web view's own here
// (MirvoltWebView), so no key handler is registered for the scripts to ask.
void installViewScripts(WKUserContentController* controller) {
  if (@available(macOS 11.0, *)) {
    WKContentWorld* viewWorld =
        [WKContentWorld worldWithName:toNSString(core::protocol::kViewWorld)];
    const auto add = [&](std::string_view script, BOOL mainFrameOnly, WKContentWorld* world) {
      [controller addUserScript:[[[WKUserScript alloc]
                                      initWithSource:toNSString(core::scripts::viewScript(script))
                                       injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                    forMainFrameOnly:mainFrameOnly
                                      inContentWorld:world] autorelease]];
    };
    add(core::scripts::kViewHost, YES, viewWorld);
    add(core::scripts::kViewKeys, NO, viewWorld);
    // Both act only in the document of the dashboard frame; frame_focus.js after view_keys.js,
    // whose listener must have every key before frame_focus.js can stop it.
    add(core::scripts::kFrameFocus, NO, viewWorld);
    add(core::scripts::kFocusRequests, NO, [WKContentWorld pageWorld]);
  }
}

core::Result<WKWebViewConfiguration*> webViewConfiguration(const core::WindowConfig& record,
                                                           const core::AppContext& context) {
  WKWebViewConfiguration* configuration = [[[WKWebViewConfiguration alloc] init] autorelease];
  // Cookies and storage persist between runs in the system web view's default store; what
  // other sites stored in an earlier run goes before the first host page loads.
  static bool otherSitesDataRemoved = false;
  if (!std::exchange(otherSitesDataRemoved, true))
    removeOtherSitesData([WKWebsiteDataStore defaultDataStore]);
  [configuration setWebsiteDataStore:[WKWebsiteDataStore defaultDataStore]];

  // The scheme handler answers from the asset table, which lives as long as the process; the
  // configuration keeps the handler.
  MirvoltSchemeHandler* scheme =
      [[[MirvoltSchemeHandler alloc] initWithContext:&context] autorelease];
  [configuration setURLSchemeHandler:scheme forURLScheme:toNSString(core::kAppScheme)];

  WKUserContentController* content = [[[WKUserContentController alloc] init] autorelease];
  MIRVOLT_TRY_STEP(installBridge(content, context, record));
  installViewScripts(content);
  installLocalStorage(content, context);
  installCaptureGuard(content);
  [configuration setUserContentController:content];

  // The shell's own settings. Picture-in-picture is WKWebView's default, and so is no inspector
  // (it offers none unless asked); capture exists on macOS with no setting, and the UI delegate
  // says who gets it.
  const core::ViewSettings& want = core::kViewSettings;
  [configuration setMediaTypesRequiringUserActionForPlayback:want.mediaNeedsUserGesture
                                                                 ? WKAudiovisualMediaTypeAll
                                                                 : WKAudiovisualMediaTypeNone];
  [[configuration preferences] setTabFocusesLinks:want.tabFocusesLinks ? YES : NO];
  return configuration;
}

// Everything one window needs for the rest of the process (the web view keeps its delegates
// only weakly).
struct WindowParts {
  NSWindow* window = nil;
  MirvoltWebView* webView = nil;
  MirvoltWebPolicies* policies = nil;
  MirvoltWindowNotices* notices = nil;
  MirvoltWindowColumn* column = nil;
  MirvoltSiteBar* siteBar = nil;
  bool closed = false;  ///< by its close button, the page, or as a blank one that got no address
};

std::vector<WindowParts>& windows() {
  static std::vector<WindowParts> parts;
  return parts;
}

const WindowParts* partsOf(WKWebView* webView) {
  for (const WindowParts& parts : windows())
    if (parts.webView == webView) return &parts;
  return nullptr;
}

}  // namespace

core::Result<MirvoltWebView*> makeWindow(const core::WindowConfig& record,
                                         const core::AppContext& context,
                                         WKWebViewConfiguration* configuration) {
  NSWindow* window = nil;
  MirvoltWebView* made = nil;
  // An exception (AppKit and WebKit raise NSException) is a failure like any other: reported
  // by the caller, with no window left on screen.
  auto result = catchingExceptions([&]() -> core::Result<void> {
    const NSRect content = NSMakeRect(0, 0, record.width, record.height);
    window = [[NSWindow alloc] initWithContentRect:content
                                         styleMask:styleMaskFor(record)
                                           backing:NSBackingStoreBuffered
                                             defer:NO];
    if (!window) return core::Error{"cannot create the window \"" + record.label + "\""};
    // The window object stays until the process ends, closed or not.
    [window setReleasedWhenClosed:NO];
    [window setTitle:toNSString(record.title)];
    if (record.minWidth || record.minHeight)
      [window
          setContentMinSize:NSMakeSize(record.minWidth.value_or(0), record.minHeight.value_or(0))];
    if (record.maxWidth || record.maxHeight)
      [window setContentMaxSize:NSMakeSize(record.maxWidth.value_or(CGFLOAT_MAX),
                                           record.maxHeight.value_or(CGFLOAT_MAX))];
    if (!record.maximizable) [[window standardWindowButton:NSWindowZoomButton] setEnabled:NO];
    if (record.alwaysOnTop) [window setLevel:NSFloatingWindowLevel];
    if (record.contentProtected) [window setSharingType:NSWindowSharingNone];
    // No appearance of its own: the window follows the application's, which follows the system.

    MirvoltWebView* webView = [[MirvoltWebView alloc] initWithFrame:content
                                                      configuration:configuration];
    if (!webView) return core::Error{"cannot create the web view"};
    MirvoltWebPolicies* policies = [[MirvoltWebPolicies alloc] init];
    MirvoltWindowColumn* column = [[MirvoltWindowColumn alloc] initWithFrame:content
                                                                     webView:webView];
    MirvoltSiteBar* siteBar = [[MirvoltSiteBar alloc] initWithWebView:webView column:column];
    [column addBar:siteBar];
    MirvoltWindowNotices* notices = [[MirvoltWindowNotices alloc] initWithWebView:webView
                                                                           column:column];
    [policies setNotices:notices];
    [policies setSiteBar:siteBar];
    [policies setContext:&context];
    [webView setNavigationDelegate:policies];
    [webView setUIDelegate:policies];
    [webView
        setAllowsBackForwardNavigationGestures:core::kViewSettings.backForwardGestures ? YES : NO];
    [webView setAllowsMagnification:NO];
    [webView setAllowsLinkPreview:record.allowLinkPreview];
    [webView setAcceptFirstMouse:record.acceptFirstMouse];
    if (record.userAgent) [webView setCustomUserAgent:toNSString(*record.userAgent)];
    [window setContentView:column];
    // In the window, the view has the appearance it will show: its colour is set before the
    // first load.
    [webView paintHostPageBackground];
    if (record.center) [window center];
    windows().push_back({window, webView, policies, notices, column, siteBar});
    NSWindow* closing = window;
    [[NSNotificationCenter defaultCenter] addObserverForName:NSWindowWillCloseNotification
                                                      object:window
                                                       queue:nil
                                                  usingBlock:^(NSNotification*) {
                                                    for (WindowParts& parts : windows())
                                                      if (parts.window == closing)
                                                        parts.closed = true;
                                                  }];
    made = webView;
    return {};
  });
  if (!result) {
    if (window) {
      [window orderOut:nil];
      [window release];
    }
    return core::Error{result.error()};
  }
  return made;
}

void showWindowOf(WKWebView* webView) {
  const WindowParts* parts = partsOf(webView);
  if (!parts) return;
  [parts->window makeKeyAndOrderFront:nil];
  [parts->window makeFirstResponder:parts->webView];
}

void closeWindowOf(WKWebView* webView) {
  if (const WindowParts* parts = partsOf(webView)) [parts->window close];
}

std::size_t openWindowCount() {
  std::size_t count = 0;
  for (const WindowParts& parts : windows())
    if (!parts.closed) ++count;
  return count;
}

MirvoltWebPolicies* policiesOf(WKWebView* webView) {
  const WindowParts* parts = partsOf(webView);
  return parts ? parts->policies : nil;
}

core::Result<void> createMainWindow(const core::WindowConfig& record,
                                    const core::AppContext& context) {
  MIRVOLT_TRY(WKWebViewConfiguration * configuration, webViewConfiguration(record, context));
  MIRVOLT_TRY(MirvoltWebView * webView, makeWindow(record, context, configuration));
  // The host page loads once the cookie rules are in place, so that none of its requests goes
  // out without them.
  installCookieRules(webView, ^{
    NSURL* root = [NSURL URLWithString:toNSString(core::kAppRootUrl)];
    [webView loadRequest:[NSURLRequest requestWithURL:root]];
  });
  if (record.visible) {
    NSWindow* window = [webView window];
    if (record.focus)
      [window makeKeyAndOrderFront:nil];
    else
      [window orderFront:nil];
    [window makeFirstResponder:webView];
  }
  return {};
}

}  // namespace mirvolt::cocoa
