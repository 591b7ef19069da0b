/*
 * Builds one line of text per policy decision and returns it, leaving the output to the caller.
 * Each line joins a fixed opening, the answer in words and the origin from traceOrigin. The
 * answerName overloads are picked by the answer's enum type.
 */
#include "core/web_view/policy_trace.hpp"

#include "core/text/url.hpp"

namespace mirvolt::core {
namespace {

std::string_view answerName(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::Allow: return "allowed";
    case PermissionAnswer::Deny: return "denied";
    case PermissionAnswer::EngineDefault: return "left to the engine";
  }
  // Reached when the value matches no case above, so the function still returns a text.
  return "?";
}

std::string_view answerName(AuthenticationAnswer answer) {
  switch (answer) {
    case AuthenticationAnswer::WithoutCredentials: return "answered without credentials";
    case AuthenticationAnswer::EngineDefault: return "left to the engine";
  }
  return "?";
}

std::string_view answerName(PrintAnswer answer) {
  switch (answer) {
    case PrintAnswer::ShowDialog: return "shown";
    case PrintAnswer::NoUserInput: return "refused (no fresh input of the user's)";
    case PrintAnswer::DialogOpen: return "refused (a print dialog is open)";
  }
  return "?";
}

}  // namespace

// An address that does not parse is replaced by fixed words rather than quoted, so none of its
// text gets into the line.
std::string traceOrigin(std::string_view uri) {
  const auto top = Url::parse(uri);
  return top ? top.value().origin() : "another document";
}

std::string permissionTrace(std::string_view request, PermissionAnswer answer,
                            std::string_view topLevelUri) {
  // The views are copied into strings because operator+ does not join a std::string and a
  // string_view before C++26.
  return "permission " + std::string(request) + " " + std::string(answerName(answer)) + " under " +
         traceOrigin(topLevelUri);
}

std::string signInTrace(const AuthenticationRequest& request, AuthenticationAnswer answer) {
  const std::string host = request.host.empty() ? "no host" : std::string(request.host);
  return "sign-in request from " + host + " " + std::string(answerName(answer)) + " under " +
         traceOrigin(request.topLevelUri);
}

std::string pageFullscreenTrace(bool allowed, std::string_view topLevelUri) {
  // The first literal is made a std::string since two plain literals cannot be added.
  return std::string("page full screen ") + (allowed ? "allowed" : "refused") + " under " +
         traceOrigin(topLevelUri);
}

std::string printTrace(PrintAnswer answer, std::string_view topLevelUri) {
  return "print dialog " + std::string(answerName(answer)) + " under " + traceOrigin(topLevelUri);
}

}  // namespace mirvolt::core
