#include "core/web_view/sign_in.hpp"

#include <cstdint>

#include "core/text/text.hpp"

namespace mirvolt::core {

ChallengeAnswer decideChallenge(ChallengeKind kind, const AuthenticationRequest& request,
                                std::string_view dashboardOrigin) {
  switch (kind) {
    case ChallengeKind::ServerTrust: return ChallengeAnswer::SystemHandling;
    case ChallengeKind::Password:
      return decideAuthentication(request, dashboardOrigin) == AuthenticationAnswer::EngineDefault
                 ? ChallengeAnswer::AskUser
                 : ChallengeAnswer::WithoutCredentials;
    case ChallengeKind::ClientCertificate:
    case ChallengeKind::Other: break;
  }
  return ChallengeAnswer::WithoutCredentials;
}

SignInPrompt signInPrompt(const AuthenticationRequest& request, int failedBefore) {
  // The port only when it is not the scheme's own, as an address would name it. The engine's
  // scheme is compared in any letter case, as decideAuthentication compares it.
  const std::string scheme = asciiLower(request.scheme);
  const std::uint16_t defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
  std::string host(request.host);
  if (request.port != 0 && request.port != defaultPort) host += ":" + std::to_string(request.port);
  SignInPrompt prompt;
  prompt.title = "Sign in to " + host;
  prompt.message = failedBefore > 0 ? "The user name or password was not accepted. Try again."
                                    : "The dashboard asks for a user name and password.";
  prompt.signIn = "Sign In";
  prompt.cancel = "Cancel";
  prompt.userPlaceholder = "User name";
  prompt.passwordPlaceholder = "Password";
  return prompt;
}

}  // namespace mirvolt::core
