// The third-party cookie rules on macOS: the core's content-blocker list
// (core::thirdPartyCookieRules), compiled by WKContentRuleListStore under the core's identifier
// for those rules and looked up in the store's cache before compiling, so that a start after the
// first reuses the compiled list; kept for the rest of the process once made. The website data
// store's cookie policy follows core::cookieAcceptanceFor on every top-level commit, as on GTK.
#import "platform/cocoa/objc_parts.h"

#include <cstdio>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/cookie_rules.hpp"

namespace mirvolt::cocoa {
namespace {

bool rulesInPlace = false;
WKContentRuleList* compiledRules = nil;  // once made, for every web view of the process

void addRules(WKWebView* webView, WKContentRuleList* rules) {
  [[[webView configuration] userContentController] addContentRuleList:rules];
  if (rules != compiledRules) {
    [compiledRules release];
    compiledRules = [rules retain];
  }
  rulesInPlace = true;
}

}  // namespace

void applyCookieAcceptance(WKWebView* webView, const std::string& topLevelUri) {
  const core::CookieAcceptance acceptance = core::cookieAcceptanceFor(topLevelUri, rulesInPlace);
  // Before macOS 14 the data store has no cookie policy of its own: its default (the engine's
  // own third-party rule) stays, and only the rule list narrows it.
  if (@available(macOS 14.0, *)) {
    [[[[webView configuration] websiteDataStore] httpCookieStore]
          setCookiePolicy:core::cookiesAllowed(acceptance) ? WKCookiePolicyAllow
                                                           : WKCookiePolicyDisallow
        completionHandler:nil];
  }
}

void installCookieRules(WKWebView* webView, void (^done)(void)) {
  if (compiledRules) {
    addRules(webView, compiledRules);
    done();
    return;
  }
  const std::string source = core::thirdPartyCookieRules(core::kDashboardOrigin);
  NSString* identifier = toNSString(core::cookieRulesIdentifier(source));
  NSString* encoded = toNSString(source);
  WKContentRuleListStore* store = [WKContentRuleListStore defaultStore];
  // The blocks run on the main thread; the web view, the source and the handler live until the
  // last of them has run.
  [webView retain];
  [encoded retain];
  void (^finish)(WKContentRuleList*, NSError*) = [^(WKContentRuleList* rules, NSError* error) {
    if (rules) {
      addRules(webView, rules);
    } else {
      // Before the host page's first load: not even its first requests go out with cookies,
      // where the data store can refuse them all.
      applyCookieAcceptance(webView, std::string(core::kAppRootUrl));
      const std::string reason = fromNSString([error localizedDescription]);
      std::string line = core::cookieRulesMissingLine(reason);
      if (@available(macOS 14.0, *)) line = core::cookieRulesFailedLine(reason);
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    done();
    [encoded release];
    [webView release];
  } copy];
  [store lookUpContentRuleListForIdentifier:identifier
                          completionHandler:^(WKContentRuleList* cached, NSError* notFound) {
                            (void)notFound;  // not compiled yet, or compiled for other rules
                            if (cached) {
                              finish(cached, nil);
                              [finish release];
                              return;
                            }
                            [store compileContentRuleListForIdentifier:identifier
                                                encodedContentRuleList:encoded
                                                     completionHandler:^(WKContentRuleList* made,
                                                                         NSError* error) {
                                                       finish(made, error);
                                                       [finish release];
                                                     }];
                          }];
}

}  // namespace mirvolt::cocoa
