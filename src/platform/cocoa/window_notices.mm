// The window's one notice on macOS: a small banner (a text field and one button) over the top
// of the web view, outside the page. core::NoticeController decides what it shows, when the
// host page is loaded again and what goes to standard error; this object feeds it what the web
// view's delegates report and carries its answers out, each timer an NSTimer.
// macOS reports the network's return through the Network framework only (nw_path_monitor);
// this backend does not watch it yet, so a planned try waits for its timer or the user's
// click. The controller's trace lines are for the GTK debug log and are dropped here.
#import "platform/cocoa/objc_parts.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "core/dashboard_origin.hpp"
#include "core/notices/notice_controller.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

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
  std::unique_ptr<core::NoticeController> _controller;
  std::map<core::TimerId, NSTimer*> _timers;  // the controller's running timers
}

- (instancetype)initWithWebView:(WKWebView*)webView {
  self = [super init];
  if (!self) return nil;
  _webView = webView;
  _controller = std::make_unique<core::NoticeController>(std::string(core::kDashboardOrigin),
                                                         std::string(core::kAppOrigin));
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
  for (const auto& entry : _timers) [entry.second invalidate];
  [_label release];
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
  [_banner setHidden:NO];
}

- (void)hide {
  [_banner setHidden:YES];
}

- (void)buttonClicked:(id)sender {
  (void)sender;
  [self run:_controller->onNoticeAction()];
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

- (void)downloadNotice:(const core::Notice&)notice {
  [self run:_controller->onDownloadNotice(notice)];
}

@end
