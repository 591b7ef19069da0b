// The app-local origin (mirvolt://localhost) on WKWebView: a URL scheme handler that answers
// every request with the core's answer (core/assets/app_request.hpp) with its status, headers
// and body.
#import "platform/cocoa/objc_parts.h"

#include "core/assets/app_request.hpp"

@implementation MirvoltSchemeHandler {
  const mirvolt::core::AppContext* context_;
}

- (instancetype)initWithContext:(const mirvolt::core::AppContext*)context {
  if ((self = [super init])) context_ = context;
  return self;
}

// The answer is complete before this returns: the resolver works on the immutable asset table
// and decodes one small file, so there is nothing to hand to another thread and nothing left
// to stop later.
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  (void)webView;
  using namespace mirvolt;
  NSURL* url = [[task request] URL];
  const std::string address = cocoa::fromNSString([url absoluteString]);
  const core::AssetResponse answer = core::appAssetAnswer(*context_, address);

  NSMutableDictionary<NSString*, NSString*>* headers = [NSMutableDictionary dictionary];
  for (const core::HttpHeader& header : answer.headers)
    headers[cocoa::toNSString(header.name)] = cocoa::toNSString(header.value);
  NSHTTPURLResponse* response = [[[NSHTTPURLResponse alloc] initWithURL:url
                                                             statusCode:answer.status
                                                            HTTPVersion:@"HTTP/1.1"
                                                           headerFields:headers] autorelease];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:answer.body.data() length:answer.body.size()]];
  [task didFinish];
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
  (void)webView;
  (void)task;
}

@end
