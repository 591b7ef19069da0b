// Maps WKWebView's navigation and UI delegate calls onto the core's decisions
// (shell/web_policy.hpp) and carries the answers back to WebKit. Each method reads what the
// engine tells it, asks the core, answers. Geolocation, payment and protected media have no
// method here: the system web view's own defaults apply to them.
#import "platform/cocoa/objc_parts.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/capture_requests.hpp"
#include "core/web_view/new_windows.hpp"
#include "core/web_view/top_document.hpp"
#include "core/web_view/user_navigation.hpp"
#include "core/web_view/web_policy.hpp"

namespace {

using namespace mirvolt;

// A response header's value in any letter case of its name; "" when absent.
std::string headerValue(NSURLResponse* response, NSString* wanted) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]]) return "";
  NSDictionary* headers = [static_cast<NSHTTPURLResponse*>(response) allHeaderFields];
  for (id name in headers) {
    if ([name isKindOfClass:[NSString class]] &&
        [name caseInsensitiveCompare:wanted] == NSOrderedSame) {
      id value = headers[name];
      return [value isKindOfClass:[NSString class]] ? cocoa::fromNSString(value) : "";
    }
  }
  return "";
}

bool isFrameDocument(NSURL* url) {
  return core::isDashboardFrameDocument(cocoa::fromNSString([url absoluteString]),
                                        core::kDashboardOrigin);
}

// NSURLErrorDomain codes, as Foundation's NSURLError.h numbers them.
struct UrlErrorRow {
  NSInteger code;
  std::optional<core::NetworkError> network;
  std::uint32_t tls;
};
constexpr UrlErrorRow kUrlErrors[] = {
    {-999, core::NetworkError::Cancelled, 0},         // NSURLErrorCancelled
    {-1001, core::NetworkError::TimedOut, 0},         // NSURLErrorTimedOut
    {-1003, core::NetworkError::NameNotResolved, 0},  // NSURLErrorCannotFindHost
    {-1004, core::NetworkError::Refused, 0},          // NSURLErrorCannotConnectToHost
    {-1005, core::NetworkError::Reset, 0},            // NSURLErrorNetworkConnectionLost
    {-1006, core::NetworkError::NameNotResolved, 0},  // NSURLErrorDNSLookupFailed
    {-1009, core::NetworkError::Unreachable, 0},      // NSURLErrorNotConnectedToInternet
    {-1200, std::nullopt, core::kTlsGeneric},         // NSURLErrorSecureConnectionFailed
    {-1201, std::nullopt, core::kTlsExpired},         // NSURLErrorServerCertificateHasBadDate
    {-1202, std::nullopt, core::kTlsUnknownIssuer},   // NSURLErrorServerCertificateUntrusted
    {-1203, std::nullopt, core::kTlsUnknownIssuer},   // NSURLErrorServerCertificateHasUnknownRoot
    {-1204, std::nullopt, core::kTlsNotActivated},    // NSURLErrorServerCertificateNotYetValid
};

core::FrameLoadReport reportOfError(NSError* error) {
  core::FrameLoadReport report;
  report.networkError = core::NetworkError::Other;
  if (![[error domain] isEqualToString:NSURLErrorDomain]) return report;
  for (const UrlErrorRow& row : kUrlErrors) {
    if (row.code != [error code]) continue;
    report.networkError = row.network;
    report.tlsProblems = row.tls;
  }
  return report;
}

// The devices WebKit asks for.
core::CaptureKinds captureKindsOf(WKMediaCaptureType type) API_AVAILABLE(macos(12.0)) {
  switch (type) {
    case WKMediaCaptureTypeCamera: return {.camera = true};
    case WKMediaCaptureTypeMicrophone: return {.microphone = true};
    case WKMediaCaptureTypeCameraAndMicrophone: return {.camera = true, .microphone = true};
  }
  return {};
}

}  // namespace

@implementation MirvoltWebPolicies {
  // The last link the user activated, so that a download it leads to can be told from one a
  // script started.
  mirvolt::core::UserNavigation _userNavigation;
  // The capture grants of the committed top-level document, made at the first request.
  std::optional<mirvolt::core::CaptureRequests> _captureRequests;
  // A blank new window's opener, while its first address is awaited (not retained: the
  // opener's window keeps it for the process).
  MirvoltWindowNotices* _openerNotices;
  BOOL _awaitingAddress;
  // The savers of the downloads under way (a download keeps its delegate only weakly).
  NSMutableArray* _savers;
}

@synthesize notices = _notices;
@synthesize siteBar = _siteBar;
@synthesize context = _context;
@synthesize openedByPage = _openedByPage;

- (void)dealloc {
  [_savers release];
  [super dealloc];
}

- (void)awaitAddressForOpener:(MirvoltWindowNotices*)openerNotices {
  _openerNotices = openerNotices;
  _awaitingAddress = YES;
}

- (BOOL)buildSavesDownloads {
  return _context && _context->config.app.downloads ? YES : NO;
}

- (core::NewWindowRules)newWindowRules {
  return {.dashboardWindows = _context && _context->config.app.dashboardWindows,
          .dashboardOrigin = core::kDashboardOrigin,
          .windowsOpen = cocoa::openWindowCount()};
}

// A blank new window's first address: it opens the window, or closes it with the notice in the
// opener's window. Nothing to decide (NO) for any other view.
- (BOOL)decideAwaited:(WKWebView*)webView
              address:(NSURL*)address
      decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  if (!_awaitingAddress) return NO;
  const std::string url = cocoa::fromNSString([address absoluteString]);
  switch (core::decideAwaitedAddress(url, [self newWindowRules])) {
    case core::NewWindowAnswer::AwaitAddress:
      decisionHandler(WKNavigationActionPolicyAllow);
      return YES;
    case core::NewWindowAnswer::Open:
      _awaitingAddress = NO;
      cocoa::showWindowOf(webView);
      decisionHandler(WKNavigationActionPolicyAllow);
      return YES;
    case core::NewWindowAnswer::Drop:
    case core::NewWindowAnswer::Notice: break;
  }
  _awaitingAddress = NO;
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::NewWindow;
  dropped.userGesture = true;
  dropped.url = url;
  [_openerNotices droppedRequest:dropped];
  decisionHandler(WKNavigationActionPolicyCancel);
  cocoa::closeWindowOf(webView);
  return YES;
}

- (core::CaptureRequests&)captureRequests {
  if (!_captureRequests) _captureRequests.emplace(core::kDashboardOrigin);
  return *_captureRequests;
}

// Whether the user's last link asked for this address; asked once, answered once.
- (BOOL)userAskedFor:(NSURL*)url {
  return _userNavigation.askedFor(cocoa::fromNSString([url absoluteString])) ? YES : NO;
}

// After core::decideResponse: the notice for an ignored response the user's link asked for.
- (void)noticeIfIgnored:(core::NavigationAnswer)answer url:(NSURL*)url named:(NSString*)name {
  if (core::noticeIgnoredResponse(answer, _userNavigation,
                                  cocoa::fromNSString([url absoluteString])))
    [self reportDownloadOf:url named:name];
}

// A download WebKit started, by the core's answer: saved through the save panel when the build
// saves downloads and the user's link asked for it; otherwise cancelled at once, and named to the
// user when the user's link asked for it. (WKDownload names the file only to a download
// delegate: the name in the notice is the response's, where there is one.)
- (void)cancelDownload:(WKDownload*)download
                   url:(NSURL*)url
                 named:(NSString*)name API_AVAILABLE(macos(11.3)) {
  switch (core::decideDownload([self userAskedFor:url], [self buildSavesDownloads],
                               [MirvoltDownloadSaver panelOpen])) {
    case core::DownloadAnswer::AskWhereToSave: {
      MirvoltDownloadSaver* saver =
          [[[MirvoltDownloadSaver alloc] initWithNotices:_notices
                                                  window:[[download webView] window]] autorelease];
      if (!_savers) _savers = [[NSMutableArray alloc] init];
      [_savers addObject:saver];
      [download setDelegate:saver];
      return;
    }
    case core::DownloadAnswer::CancelOnceNamed: [self reportDownloadOf:url named:name]; break;
    case core::DownloadAnswer::Cancel: break;
  }
  [download cancel:nil];
}

- (void)reportDownloadOf:(NSURL*)url named:(NSString*)name {
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::Download;
  dropped.userGesture = true;
  dropped.url = cocoa::fromNSString([url absoluteString]);
  dropped.filename = cocoa::fromNSString(name);
  [_notices droppedRequest:dropped];
}

// A frame document that failed before its response: WebKit names the failing address in the
// error, which tells the dashboard frame's document from any other.
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
  (void)webView;
  (void)navigation;
  NSURL* failing = [[error userInfo] objectForKey:NSURLErrorFailingURLErrorKey];
  if ([failing isKindOfClass:[NSURL class]] && isFrameDocument(failing))
    [_notices frameFailed:reportOfError(error)];
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  (void)navigation;
  const std::string address = cocoa::fromNSString([[webView URL] absoluteString]);
  if ([webView isKindOfClass:[MirvoltWebView class]])
    [static_cast<MirvoltWebView*>(webView) setCommittedAddress:address];
  // A new document holds no capture grant, and its cookies follow what it is.
  [self captureRequests].documentCommitted();
  cocoa::captureDocumentCommitted();
  cocoa::applyCookieAcceptance(webView, address);
  [_notices topLevelCommitted:address];
  [_siteBar topLevelCommitted:address];
}

// The host page's load ends only once its frames have: the dashboard frame's document has
// finished by now, unless it failed or never came (then the notices already know, or ignore it).
- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  (void)webView;
  (void)navigation;
  [_notices frameFinished];
}

// The web content process ended while the window still shows the page; the notices decide
// what follows (the host page again a few times, then the stopped line).
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  (void)webView;
  cocoa::captureWebProcessReplaced();
  [_notices webProcessEnded:core::WebProcessEnd::Crashed];
}

// --- navigation, responses, downloads -----------------------------------------------------

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  // A link the user activated (WebKit names no other user gesture for a navigation).
  const bool userLink = [navigationAction navigationType] == WKNavigationTypeLinkActivated;
  NSURL* address = [[navigationAction request] URL];
  if ([self decideAwaited:webView address:address decisionHandler:decisionHandler]) return;
  _userNavigation.started(cocoa::fromNSString([address absoluteString]), userLink);
  // A navigation that asks to be a download (a link with a download attribute) becomes one
  // only when the build saves the user's downloads; otherwise it is cancelled.
  if (@available(macOS 11.3, *)) {
    if ([navigationAction shouldPerformDownload]) {
      core::ResponseFacts facts;
      facts.isDownloadRequest = true;
      const core::NavigationAnswer answer = core::decideResponse(facts);
      const std::string url = cocoa::fromNSString([address absoluteString]);
      if (core::saveIgnoredResponse(answer, [self buildSavesDownloads], _userNavigation, url)) {
        decisionHandler(WKNavigationActionPolicyDownload);
        return;
      }
      if (answer == core::NavigationAnswer::Ignore) {
        [self noticeIfIgnored:answer url:address named:nil];
        decisionHandler(WKNavigationActionPolicyCancel);
        return;
      }
    }
  }
  WKFrameInfo* target = [navigationAction targetFrame];
  const core::NavigationKind kind = !target                ? core::NavigationKind::NewWindow
                                    : [target isMainFrame] ? core::NavigationKind::TopLevel
                                                           : core::NavigationKind::Frame;
  decisionHandler(core::decideNavigation(kind) == core::NavigationAnswer::Allow
                      ? WKNavigationActionPolicyAllow
                      : WKNavigationActionPolicyCancel);
}

// A response the web view cannot show, or one sent as an attachment, is cancelled rather than
// downloaded (nothing is saved and no save panel appears), unless the build saves the user's
// downloads and the user's link asked for it.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  (void)webView;
  NSURLResponse* response = [navigationResponse response];
  // The dashboard frame's document: its status and framing headers say, once it has ended,
  // whether it can be shown.
  if (![navigationResponse isForMainFrame] && isFrameDocument([response URL])) {
    core::FrameResponse document;
    if ([response isKindOfClass:[NSHTTPURLResponse class]])
      document.status = static_cast<int>([static_cast<NSHTTPURLResponse*>(response) statusCode]);
    document.xFrameOptions = headerValue(response, @"X-Frame-Options");
    document.contentSecurityPolicy = headerValue(response, @"Content-Security-Policy");
    [_notices frameResponse:document];
  }
  core::ResponseFacts facts;
  facts.canShowMimeType = [navigationResponse canShowMIMEType];
  facts.isAttachment = core::isAttachmentDisposition(headerValue(response, @"Content-Disposition"));
  const core::NavigationAnswer answer = core::decideResponse(facts);
  if (@available(macOS 11.3, *)) {
    if (core::saveIgnoredResponse(answer, [self buildSavesDownloads], _userNavigation,
                                  cocoa::fromNSString([[response URL] absoluteString]))) {
      decisionHandler(WKNavigationResponsePolicyDownload);
      return;
    }
  }
  [self noticeIfIgnored:answer url:[response URL] named:[response suggestedFilename]];
  decisionHandler(answer == core::NavigationAnswer::Allow ? WKNavigationResponsePolicyAllow
                                                          : WKNavigationResponsePolicyCancel);
}

// The decisions above answer "download" only for the user's own in a build that saves them;
// any other download WebKit starts is cancelled before it has a destination.
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  (void)webView;
  [self cancelDownload:download url:[[navigationAction request] URL] named:nil];
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
  (void)webView;
  NSURLResponse* response = [navigationResponse response];
  [self cancelDownload:download url:[response URL] named:[response suggestedFilename]];
}

// --- new windows ----------------------------------------------------------------------------

// A window of Mirvolt's own, made with the configuration WebKit gives (so that the opener
// relation holds), for a request the core lets open; otherwise nil, and nothing opens.
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  (void)windowFeatures;
  const bool byUser = core::newWindowByUser(
      [navigationAction navigationType] == WKNavigationTypeLinkActivated,
      [[[webView configuration] preferences] javaScriptCanOpenWindowsAutomatically]);
  const std::string url = cocoa::fromNSString([[[navigationAction request] URL] absoluteString]);
  const core::NewWindowAnswer answer = core::decideNewWindow({url, byUser}, [self newWindowRules]);
  if (answer == core::NewWindowAnswer::Notice) {
    core::DroppedRequest dropped;
    dropped.kind = core::DroppedKind::NewWindow;
    dropped.userGesture = byUser;
    dropped.url = url;
    [_notices droppedRequest:dropped];
  }
  if (answer != core::NewWindowAnswer::Open && answer != core::NewWindowAnswer::AwaitAddress)
    return nil;
  if (!_context) return nil;
  auto made = cocoa::makeWindow(_context->mainWindow(), *_context, configuration);
  if (!made) {
    std::fprintf(stderr, "mirvolt: a new window could not be made: %s\n", made.error().c_str());
    return nil;
  }
  MirvoltWebView* opened = made.value();
  [cocoa::policiesOf(opened) setOpenedByPage:YES];
  if (answer == core::NewWindowAnswer::AwaitAddress)
    [cocoa::policiesOf(opened) awaitAddressForOpener:_notices];
  else
    cocoa::showWindowOf(opened);
  return opened;
}

// The page's window.close(): only a window a page opened closes this way.
- (void)webViewDidClose:(WKWebView*)webView {
  if (_openedByPage) cocoa::closeWindowOf(webView);
}

// --- script dialogs -------------------------------------------------------------------------
//
// Nothing is shown: the shell answers each dialog at once with the core's value.

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  (void)webView;
  (void)message;
  (void)frame;
  // An alert has no value to answer with: nothing is shown and the page goes on at once.
  completionHandler();
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler {
  (void)webView;
  (void)message;
  (void)frame;
  completionHandler(core::answerDialog(core::DialogKind::Confirm).confirmed ? YES : NO);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* result))completionHandler {
  (void)webView;
  (void)prompt;
  (void)defaultText;
  (void)frame;
  const core::DialogAnswer answer = core::answerDialog(core::DialogKind::Prompt);
  // No text returns null to the page.
  completionHandler(answer.promptText ? cocoa::toNSString(*answer.promptText) : nil);
}

// --- file inputs ----------------------------------------------------------------------------

// A modal system open panel: several files when the input allows it, folders when it asks for
// directories; cancelling chooses nothing.
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler {
  (void)webView;
  (void)frame;
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  [panel setCanChooseFiles:YES];
  [panel setAllowsMultipleSelection:[parameters allowsMultipleSelection]];
  BOOL directories = NO;
  if (@available(macOS 10.13.4, *)) directories = [parameters allowsDirectories];
  [panel setCanChooseDirectories:directories];
  // While the panel is up, the site waits for the user: no waiting notice.
  [_notices dialogOpened];
  const NSModalResponse response = [panel runModal];
  [_notices dialogClosed];
  if (response == NSModalResponseOK)
    completionHandler([panel URLs]);
  else
    completionHandler(nil);
}

// --- camera and microphone ------------------------------------------------------------------

// WebKit's origin argument is the top-level document's (the host page's); the frame that asks
// is initiatedByFrame. The view's core::CaptureRequests decides from that frame's security
// origin, the capture type and the committed top-level address, as it does on GTK from the
// address alone, and counts the document's grants; the answer is given with no web-view prompt
// either way.
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    API_AVAILABLE(macos(12.0)) {
  (void)origin;
  const std::string frameOrigin = cocoa::serialisedOrigin([frame securityOrigin]);
  core::CaptureRequest request;
  request.kinds = captureKindsOf(type);
  // Only the main window's web view has this delegate; any other view has committed nothing.
  if ([webView isKindOfClass:[MirvoltWebView class]])
    request.topLevelUri = [static_cast<MirvoltWebView*>(webView) committedAddress];
  request.requestingOrigin = frameOrigin;
  decisionHandler([self captureRequests].ask(request) == core::PermissionAnswer::Allow
                      ? WKPermissionDecisionGrant
                      : WKPermissionDecisionDeny);
}

@end
