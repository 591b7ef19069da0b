// The window's one notice on macOS: a small banner (a text field and one button) over the top
// of the web view, outside the page; and the core's retry plan carried out with NSTimer. The
// failure's line also goes to standard error, once per cause until the dashboard loads.
// macOS reports the network's return through the Network framework only; this backend does
// not watch it, so a planned try waits for its timer (or the user's click). A frame document
// that has not answered a while after the host page committed shows the waiting notice until
// it answers.
#import "platform/cocoa/objc_parts.h"

#include <cstdio>
#include <optional>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/notices/retry_policy.hpp"
#include "core/text/app_origin.hpp"

using namespace mirvolt;

// The banner's own background: a dark strip that reads over light and dark pages alike.
@interface MirvoltNoticeBannerView : NSView
@end

@implementation MirvoltNoticeBannerView
- (void)drawRect:(NSRect)dirty {
  [[NSColor colorWithCalibratedWhite:0.15 alpha:0.92] setFill];
  NSRectFill(dirty);
}
@end

@implementation MirvoltWindowNotices {
  WKWebView* _webView;  // not retained: the window keeps it
  NSView* _banner;
  NSTextField* _label;
  NSButton* _button;
  core::FrameRetry _retry;
  std::optional<core::FrameCause> _cause;
  std::optional<core::FrameCause> _written;
  core::NoticeAction _action;
  std::string _actionUrl;
  NSTimer* _tryTimer;
  NSTimer* _tickTimer;
  NSTimer* _hideTimer;
  NSTimer* _waitTimer;  // from the host page's commit until the frame document answers
  BOOL _waitingShown;   // the waiting notice is the one on screen
}

- (instancetype)initWithWebView:(WKWebView*)webView {
  self = [super init];
  if (!self) return nil;
  _webView = webView;
  _action = core::NoticeAction::None;
  const NSRect bounds = [webView bounds];
  // At the top of the web view, whichever way its coordinates run.
  const BOOL flipped = [webView isFlipped];
  _banner = [[MirvoltNoticeBannerView alloc]
      initWithFrame:NSMakeRect(0, flipped ? 0 : NSHeight(bounds) - 44, NSWidth(bounds), 44)];
  [_banner
      setAutoresizingMask:NSViewWidthSizable | (flipped ? NSViewMaxYMargin : NSViewMinYMargin)];
  _label = [[NSTextField alloc] initWithFrame:NSMakeRect(12, 12, NSWidth(bounds) - 160, 20)];
  [_label setEditable:NO];
  [_label setSelectable:NO];
  [_label setBordered:NO];
  [_label setDrawsBackground:NO];
  [_label setTextColor:[NSColor whiteColor]];
  [_label setAutoresizingMask:NSViewWidthSizable];
  _button = [[NSButton alloc] initWithFrame:NSMakeRect(NSWidth(bounds) - 140, 8, 128, 28)];
  [_button setTarget:self];
  [_button setAction:@selector(buttonClicked:)];
  [_button setAutoresizingMask:NSViewMinXMargin];
  [_banner addSubview:_label];
  [_banner addSubview:_button];
  [_banner setHidden:YES];
  [webView addSubview:_banner];
  return self;
}

- (void)dealloc {
  [self stopTimers];
  [_hideTimer invalidate];
  [_waitTimer invalidate];
  [_label release];
  [_button release];
  [_banner removeFromSuperview];
  [_banner release];
  [super dealloc];
}

// --- the banner ------------------------------------------------------------------------------

- (void)show:(const core::Notice&)notice {
  [_hideTimer invalidate];
  _hideTimer = nil;
  // Plain text: a page chose part of it (a file name).
  [_label setStringValue:cocoa::toNSString(notice.text)];
  const std::string_view label = core::noticeActionLabel(notice.action);
  [_button setTitle:cocoa::toNSString(label)];
  [_button setHidden:label.empty()];
  _action = notice.action;
  _actionUrl = notice.actionUrl;
  [_banner setHidden:NO];
  if (notice.hideAfter)
    _hideTimer =
        [NSTimer scheduledTimerWithTimeInterval:static_cast<double>(notice.hideAfter->count())
                                         target:self
                                       selector:@selector(hideTimerFired:)
                                       userInfo:nil
                                        repeats:NO];
}

- (void)hide {
  [_hideTimer invalidate];
  _hideTimer = nil;
  _action = core::NoticeAction::None;
  [_banner setHidden:YES];
}

- (void)hideTimerFired:(NSTimer*)timer {
  (void)timer;
  _hideTimer = nil;
  [self hide];
}

- (void)buttonClicked:(id)sender {
  (void)sender;
  switch (_action) {
    case core::NoticeAction::TryAgain:
      if (_retry.onTryAgain()) [self startTry];
      break;
    case core::NoticeAction::OpenInBrowser: {
      // Only the user's click on the notice hands the address to the default browser.
      NSURL* url = [NSURL URLWithString:cocoa::toNSString(_actionUrl)];
      [self hide];
      if (url) [[NSWorkspace sharedWorkspace] openURL:url];
      break;
    }
    case core::NoticeAction::None: break;
  }
}

// --- failures and tries ----------------------------------------------------------------------

- (void)stopTimers {
  [_tryTimer invalidate];
  _tryTimer = nil;
  [_tickTimer invalidate];
  _tickTimer = nil;
}

- (void)showFailure {
  if (!_cause) return;
  _waitingShown = NO;
  [self show:core::failureNotice(*_cause, core::kDashboardOrigin, _retry)];
}

// --- waiting for the dashboard's answer ------------------------------------------------------

- (void)waitTimerFired:(NSTimer*)timer {
  (void)timer;
  _waitTimer = nil;
  // A try after a failure is already named by the failure notice.
  if (_cause) return;
  [self show:core::waitingNotice(core::kDashboardOrigin)];
  _waitingShown = YES;
}

- (void)stopWaiting {
  [_waitTimer invalidate];
  _waitTimer = nil;
  if (_waitingShown) {
    _waitingShown = NO;
    [self hide];
  }
}

- (void)startWaiting {
  [self stopWaiting];
  _waitTimer =
      [NSTimer scheduledTimerWithTimeInterval:static_cast<double>(core::kWaitingNoticeAfter.count())
                                       target:self
                                     selector:@selector(waitTimerFired:)
                                     userInfo:nil
                                      repeats:NO];
}

- (void)startTry {
  [self stopTimers];
  [self showFailure];
  [_webView
      loadRequest:[NSURLRequest
                      requestWithURL:[NSURL URLWithString:cocoa::toNSString(core::kAppRootUrl)]]];
}

- (void)tryTimerFired:(NSTimer*)timer {
  (void)timer;
  _tryTimer = nil;
  if (_retry.onTimer()) [self startTry];
}

- (void)tickTimerFired:(NSTimer*)timer {
  (void)timer;
  if (_retry.untilNextTry()) {
    [self showFailure];
  } else {
    [_tickTimer invalidate];
    _tickTimer = nil;
  }
}

- (void)endFailure {
  _retry.onLoaded();
  _written.reset();
  [self stopTimers];
  if (_cause) {
    _cause.reset();
    [self hide];
  }
}

- (void)frameReport:(const core::FrameLoadReport&)report {
  // Every report comes with the document's answer, or its end without one.
  [self stopWaiting];
  const auto cause = core::diagnoseFrameLoad(report, core::kAppOrigin);
  if (!cause) {
    if (!report.networkError) [self endFailure];
    return;
  }
  if (_written != cause) {
    std::fprintf(stderr, "%s\n", core::frameFailureText(*cause, core::kDashboardOrigin).c_str());
    _written = cause;
  }
  _cause = cause;
  [self stopTimers];
  if (const auto delay = _retry.onFailed(core::retriesByItself(*cause))) {
    // A little past the planned time, so the core finds it due.
    _tryTimer = [NSTimer scheduledTimerWithTimeInterval:static_cast<double>(delay->count()) + 0.01
                                                 target:self
                                               selector:@selector(tryTimerFired:)
                                               userInfo:nil
                                                repeats:NO];
    _tickTimer = [NSTimer scheduledTimerWithTimeInterval:1.0
                                                  target:self
                                                selector:@selector(tickTimerFired:)
                                                userInfo:nil
                                                 repeats:YES];
  }
  [self showFailure];
}

- (void)topLevelCommitted:(const std::string&)address {
  if (core::isAppLocalUrl(address)) {
    [self startWaiting];
  } else {
    [self stopWaiting];
    [self endFailure];
  }
}

- (void)droppedRequest:(const core::DroppedRequest&)request {
  if (const auto notice = core::droppedRequestNotice(request, _cause.has_value())) {
    _waitingShown = NO;
    [self show:*notice];
  }
}

@end
