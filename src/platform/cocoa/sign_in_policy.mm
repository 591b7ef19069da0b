// HTTP sign-in challenges on macOS. WKWebView shows no sign-in dialog of its own: every
// challenge comes to the navigation delegate, which asks core::decideChallenge. The server's
// certificate is the system's to check (default handling); the dashboard framed by the host
// page gets the shell's dialog (core::signInPrompt's texts, modal for the window), and every
// other challenge goes on without credentials, so the request shows the server's own answer, as
// GTK's sign_in_policy.cpp does.
#import "platform/cocoa/objc_parts.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/dashboard_origin.hpp"
#include "core/web_view/sign_in.hpp"

namespace {

using namespace mirvolt;

core::ChallengeKind kindOf(NSString* method) {
  if ([method isEqualToString:NSURLAuthenticationMethodServerTrust])
    return core::ChallengeKind::ServerTrust;
  if ([method isEqualToString:NSURLAuthenticationMethodClientCertificate])
    return core::ChallengeKind::ClientCertificate;
  for (NSString* password :
       {NSURLAuthenticationMethodDefault, NSURLAuthenticationMethodHTTPBasic,
        NSURLAuthenticationMethodHTTPDigest, NSURLAuthenticationMethodNTLM,
        NSURLAuthenticationMethodNegotiate, NSURLAuthenticationMethodHTMLForm}) {
    if ([method isEqualToString:password]) return core::ChallengeKind::Password;
  }
  return core::ChallengeKind::Other;
}

NSTextField* credentialField(NSTextField* field, NSRect frame, const std::string& placeholder) {
  [field setFrame:frame];
  [[field cell] setPlaceholderString:cocoa::toNSString(placeholder)];
  return [field autorelease];
}

// The user's credential for this session, or nil when the user cancels.
NSURLCredential* askForCredential(const core::SignInPrompt& prompt) {
  NSAlert* alert = [[[NSAlert alloc] init] autorelease];
  [alert setMessageText:cocoa::toNSString(prompt.title)];
  [alert setInformativeText:cocoa::toNSString(prompt.message)];
  [alert addButtonWithTitle:cocoa::toNSString(prompt.signIn)];
  [alert addButtonWithTitle:cocoa::toNSString(prompt.cancel)];
  NSView* fields = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 260, 56)] autorelease];
  NSTextField* user = credentialField([[NSTextField alloc] init], NSMakeRect(0, 32, 260, 24),
                                      prompt.userPlaceholder);
  NSTextField* password = credentialField([[NSSecureTextField alloc] init],
                                          NSMakeRect(0, 0, 260, 24), prompt.passwordPlaceholder);
  [fields addSubview:user];
  [fields addSubview:password];
  [alert setAccessoryView:fields];
  [[alert window] setInitialFirstResponder:user];
  if ([alert runModal] != NSAlertFirstButtonReturn) return nil;
  return [NSURLCredential credentialWithUser:[user stringValue]
                                    password:[password stringValue]
                                 persistence:NSURLCredentialPersistenceForSession];
}

}  // namespace

@implementation MirvoltWebPolicies (SignIn)

- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:
                        (void (^)(NSURLSessionAuthChallengeDisposition disposition,
                                  NSURLCredential* _Nullable credential))completionHandler {
  NSURLProtectionSpace* space = [challenge protectionSpace];
  const std::string scheme = cocoa::fromNSString([space protocol]);
  const std::string host = cocoa::fromNSString([space host]);
  core::AuthenticationRequest request;
  request.scheme = scheme;
  request.host = host;
  request.port =
      static_cast<std::uint16_t>([space port] > 0 && [space port] < 65536 ? [space port] : 0);
  // Only the main window's web view has this delegate; any other view has committed nothing.
  if ([webView isKindOfClass:[MirvoltWebView class]])
    request.topLevelUri = [static_cast<MirvoltWebView*>(webView) committedAddress];
  switch (core::decideChallenge(kindOf([space authenticationMethod]), request,
                                core::kDashboardOrigin)) {
    case core::ChallengeAnswer::SystemHandling:
      completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
      return;
    case core::ChallengeAnswer::AskUser: {
      NSURLCredential* credential = askForCredential(
          core::signInPrompt(request, static_cast<int>([challenge previousFailureCount])));
      // Cancelled: on without one, so the frame shows the server's own answer.
      completionHandler(NSURLSessionAuthChallengeUseCredential, credential);
      return;
    }
    case core::ChallengeAnswer::WithoutCredentials: break;
  }
  // A nil credential goes on without one; cancelling would stop the frame's load altogether.
  completionHandler(NSURLSessionAuthChallengeUseCredential, nil);
}

@end
