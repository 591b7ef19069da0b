// The window's one notice on macOS: a small banner (a text field and one button) in a strip of
// the window's column above the web view, outside the page and covering none of it. Its button
// takes input as core::NoticeButtonGuard says, on the clock of AppKit's event timestamps.
// core::NoticeController decides what it shows, when the host page is loaded again and what goes
// to standard error; this object feeds it what the web view's delegates report and carries its
// answers out, each timer an NSTimer.
// The network's state comes from a Network framework path monitor (macOS 10.14 and later; before
// that a planned try waits for its timer or the user's click), fed to the controller as GTK
// feeds it GNetworkMonitor's, so a planned try starts as soon as the network is back.
// The controller's trace lines are for the GTK debug log and are dropped here.
#import <Network/Network.h>
#import "platform/cocoa/objc_parts.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "core/dashboard_origin.hpp"
#include "core/notices/network_path.hpp"
#include "core/notices/notice_button.hpp"
#include "core/notices/notice_controller.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

using namespace mirvolt;

namespace {

core::NetworkPathStatus statusOf(nw_path_status_t status) {
  switch (status) {
    case nw_path_status_satisfied: return core::NetworkPathStatus::Satisfied;
    case nw_path_status_unsatisfied: return core::NetworkPathStatus::Unsatisfied;
    case nw_path_status_satisfiable: return core::NetworkPathStatus::Satisfiable;
    case nw_path_status_invalid: break;
  }
  return core::NetworkPathStatus::Invalid;
}

}  // namespace

// The banner's own background: a dark strip that reads over light and dark pages alike.
@interface MirvoltNoticeBannerView : NSView
@end

@implementation MirvoltNoticeBannerView
- (void)drawRect:(NSRect)dirty {
  [[NSColor colorWithCalibratedWhite:0.15 alpha:0.92] setFill];
  NSRectFill(dirty);
}
@end

namespace {

// AppKit's event timestamps count seconds since the system started, as systemUptime does.
core::EventTime eventTime(NSTimeInterval seconds) {
  return static_cast<core::EventTime>(static_cast<unsigned long long>(seconds * 1000.0));
}

core::EventTime eventClockNow() {
  return eventTime(static_cast<NSTimeInterval>([[NSProcessInfo processInfo] systemUptime]));
}

}  // namespace

// The notice's button: a press it does not take never starts the button's own tracking, so no
// action follows from it. A press it takes is tracked by NSButton, which sends the action on the
// release, before mouseDown: returns.
@interface MirvoltNoticeButton : NSButton
@property(nonatomic, assign) core::NoticeButtonGuard* guard;
/// Whether the action being sent ends a press of the pointer (not the keyboard's).
@property(nonatomic, readonly) BOOL trackingPress;
@end

@implementation MirvoltNoticeButton
@synthesize guard = _guard;
@synthesize trackingPress = _trackingPress;

- (void)mouseDown:(NSEvent*)event {
  const auto input =
      [event clickCount] > 1 ? core::ButtonInput::RepeatedPress : core::ButtonInput::Press;
  if (_guard && !_guard->takes(input, eventTime([event timestamp]))) return;
  _trackingPress = YES;
  [super mouseDown:event];
  _trackingPress = NO;
}
@end

@implementation MirvoltWindowNotices {
  WKWebView* _webView;           // not retained: the window keeps it
  MirvoltWindowColumn* _column;  // not retained: it holds the banner
  NSView* _banner;
  NSTextField* _label;
  MirvoltNoticeButton* _button;
  core::NoticeButtonGuard _guard;
  std::unique_ptr<core::NoticeController> _controller;
  std::map<core::TimerId, NSTimer*> _timers;  // the controller's running timers
  nw_path_monitor_t _pathMonitor;             // nil before macOS 10.14
}

- (instancetype)initWithWebView:(WKWebView*)webView column:(MirvoltWindowColumn*)column {
  self = [super init];
  if (!self) return nil;
  _webView = webView;
  _column = column;
  _controller = std::make_unique<core::NoticeController>(std::string(core::kDashboardOrigin),
                                                         std::string(core::kAppOrigin));
  const NSRect bounds = [column bounds];
  _banner = [[MirvoltNoticeBannerView alloc] initWithFrame:NSMakeRect(0, 0, NSWidth(bounds), 44)];
  [_banner setAutoresizingMask:NSViewWidthSizable];
  _label = [[NSTextField alloc] initWithFrame:NSMakeRect(12, 12, NSWidth(bounds) - 160, 20)];
  [_label setEditable:NO];
  [_label setSelectable:NO];
  [_label setBordered:NO];
  [_label setDrawsBackground:NO];
  [_label setTextColor:[NSColor whiteColor]];
  [_label setAutoresizingMask:NSViewWidthSizable];
  _button =
      [[MirvoltNoticeButton alloc] initWithFrame:NSMakeRect(NSWidth(bounds) - 140, 8, 128, 28)];
  [_button setGuard:&_guard];
  [_button setTarget:self];
  [_button setAction:@selector(buttonClicked:)];
  [_button setAutoresizingMask:NSViewMinXMargin];
  [_banner addSubview:_label];
  [_banner addSubview:_button];
  [_banner setHidden:YES];
  [column addBar:_banner];
  if (@available(macOS 10.14, *)) [self watchNetwork];
  return self;
}

// Each path update reports whether the network is there; the first one sets the state.
- (void)watchNetwork API_AVAILABLE(macos(10.14)) {
  // Not retained by the handler: the monitor is cancelled before this object goes.
  __block MirvoltWindowNotices* notices = self;
  _pathMonitor = nw_path_monitor_create();
  nw_path_monitor_set_queue(_pathMonitor, dispatch_get_main_queue());
  nw_path_monitor_set_update_handler(_pathMonitor, ^(nw_path_t path) {
    [notices networkAvailable:core::networkAvailable(statusOf(nw_path_get_status(path)))];
  });
  nw_path_monitor_start(_pathMonitor);
}

- (void)networkAvailable:(BOOL)available {
  [self run:_controller->onNetworkAvailable(available)];
}

- (void)dealloc {
  if (@available(macOS 10.14, *)) {
    if (_pathMonitor) {
      nw_path_monitor_cancel(_pathMonitor);
      nw_release(_pathMonitor);
    }
  }
  for (const auto& entry : _timers) [entry.second invalidate];
  [_label release];
  [_button setGuard:nullptr];
  [_button release];
  [_banner removeFromSuperview];
  [_banner release];
  [super dealloc];
}

// --- the banner ------------------------------------------------------------------------------

- (void)show:(const core::Notice&)notice {
  // Plain text: a page chose part of it (a file name).
  [_label setStringValue:cocoa::toNSString(notice.text)];
  const std::string_view label = core::noticeActionLabel(notice.action);
  [_button setTitle:cocoa::toNSString(label)];
  [_button setHidden:label.empty()];
  _guard.onShown(notice, eventClockNow());
  [_banner setHidden:NO];
  [_column tile];
}

- (void)hide {
  _guard.onHidden();
  [_banner setHidden:YES];
  [_column tile];
}

// The action follows a press the button took (its release) or the keyboard.
- (void)buttonClicked:(id)sender {
  (void)sender;
  const bool takes =
      _guard.takes([_button trackingPress] ? core::ButtonInput::Release : core::ButtonInput::Key,
                   eventClockNow());
  if (takes) [self run:_controller->onNoticeAction()];
}

// --- carrying out the controller's answers ---------------------------------------------------

- (void)timerFired:(NSTimer*)timer {
  for (auto it = _timers.begin(); it != _timers.end(); ++it) {
    if (it->second != timer) continue;
    const core::TimerId id = it->first;
    _timers.erase(it);
    [self run:_controller->onTimer(id)];
    return;
  }
}

- (void)loadHostPage {
  [_webView
      loadRequest:[NSURLRequest
                      requestWithURL:[NSURL URLWithString:cocoa::toNSString(core::kAppRootUrl)]]];
}

- (void)openInBrowser:(const std::string&)address {
  // Only the user's click on the notice gets here.
  NSURL* url = [NSURL URLWithString:cocoa::toNSString(address)];
  if (url) [[NSWorkspace sharedWorkspace] openURL:url];
}

- (void)run:(const core::NoticeEffects&)effects {
  for (const core::NoticeEffect& effect : effects) {
    std::visit(
        [self](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, core::ShowNotice>) {
            [self show:e.notice];
          } else if constexpr (std::is_same_v<E, core::HideNotice>) {
            [self hide];
          } else if constexpr (std::is_same_v<E, core::StartTimer>) {
            self->_timers[e.id] = [NSTimer
                scheduledTimerWithTimeInterval:static_cast<double>(e.delay.count()) / 1000.0
                                        target:self
                                      selector:@selector(timerFired:)
                                      userInfo:nil
                                       repeats:NO];
          } else if constexpr (std::is_same_v<E, core::CancelTimer>) {
            if (const auto it = self->_timers.find(e.id); it != self->_timers.end()) {
              [it->second invalidate];
              self->_timers.erase(it);
            }
          } else if constexpr (std::is_same_v<E, core::LoadHostPage>) {
            [self loadHostPage];
          } else if constexpr (std::is_same_v<E, core::ShowStoppedPage>) {
            [self->_webView loadHTMLString:cocoa::toNSString(core::stoppedPageHtml()) baseURL:nil];
          } else if constexpr (std::is_same_v<E, core::WriteStandardError>) {
            std::fprintf(stderr, "%s\n", e.line.c_str());
          } else if constexpr (std::is_same_v<E, core::OpenAddressInBrowser>) {
            [self openInBrowser:e.url];
          } else if constexpr (std::is_same_v<E, core::ShowFileInFolder>) {
            // Only the user's click on the notice gets here: the file selected in the Finder.
            [[NSWorkspace sharedWorkspace] selectFile:cocoa::toNSString(e.path)
                             inFileViewerRootedAtPath:@""];
          }
        },
        effect);
  }
}

// --- what the web view reports ---------------------------------------------------------------

- (void)topLevelCommitted:(const std::string&)address {
  [self run:_controller->onTopDocumentCommitted(core::hostPageOnTop(address))];
}

- (void)frameResponse:(const core::FrameResponse&)response {
  [self run:_controller->onFrameResponse(response)];
}

- (void)frameFinished {
  [self run:_controller->onFrameFinished()];
}

- (void)frameFailed:(const core::FrameLoadReport&)failure {
  [self run:_controller->onFrameFailed(failure)];
}

- (void)webProcessEnded:(core::WebProcessEnd)why {
  [self run:_controller->onWebProcessGone(why)];
}

- (void)droppedRequest:(const core::DroppedRequest&)request {
  [self run:_controller->onDroppedRequest(request)];
}

- (void)dialogOpened {
  [self run:_controller->onDialogOpened()];
}

- (void)dialogClosed {
  [self run:_controller->onDialogClosed()];
}

- (void)downloadNotice:(const core::Notice&)notice {
  [self run:_controller->onDownloadNotice(notice)];
}

@end
