// Authentication challenges on an engine that shows no sign-in dialog of its own (WKWebView
// hands every challenge to its navigation delegate): which challenge gets the shell's dialog,
// which goes on without credentials, and which is the system's certificate check; and the
// dialog's texts.
#pragma once

#include <string>
#include <string_view>

#include "core/web_view/web_policy.hpp"

namespace mirvolt::core {

/// What a challenge asks for.
enum class ChallengeKind {
  Password,           ///< an HTTP sign-in (Basic, Digest, NTLM, Negotiate): a 401 or 407
  ServerTrust,        ///< the server's certificate is to be checked
  ClientCertificate,  ///< the server asks for a certificate of the user's
  Other,              ///< anything the engine may add
};

enum class ChallengeAnswer {
  SystemHandling,      ///< the engine's own handling: the certificate check, as always
  AskUser,             ///< the shell's sign-in dialog, then the credential the user gave
  WithoutCredentials,  ///< the request goes on without one (the server's 401 page)
};

/// A server's certificate is always the system's to check: no answer here ever weakens it.
/// A sign-in is asked of the user only when decideAuthentication leaves it to the engine (the
/// dashboard framed by the host page); everything else goes on without credentials, so no other
/// site can put up a password dialog of the application or use a certificate of the user's.
[[nodiscard]] ChallengeAnswer decideChallenge(ChallengeKind kind,
                                              const AuthenticationRequest& request,
                                              std::string_view dashboardOrigin);

/// The sign-in dialog's texts. It names the host the credential goes to and nothing the server
/// chose (its realm is left out, so a page's words never appear in a password dialog).
struct SignInPrompt {
  std::string title;
  std::string message;
  std::string signIn;
  std::string cancel;
  std::string userPlaceholder;
  std::string passwordPlaceholder;
};

/// `failedBefore`: the engine's count of earlier answers to the same challenge that failed.
[[nodiscard]] SignInPrompt signInPrompt(const AuthenticationRequest& request, int failedBefore);

}  // namespace mirvolt::core
