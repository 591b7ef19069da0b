// The debug lines that say how the web view answered page content: which permission, sign-in,
// full-screen or print request got which answer, under which top-level document. They name
// only the top-level document's origin, since a path or query may carry tokens.
#pragma once

#include <string>
#include <string_view>

#include "core/web_view/print_gate.hpp"
#include "core/web_view/web_policy.hpp"

namespace mirvolt::core {

/// The origin of the top-level document at `uri`, or "another document" when it has none.
[[nodiscard]] std::string traceOrigin(std::string_view uri);

/// "permission <request> allowed|denied|left to the engine under <origin>"; `request` is the
/// engine's name for the request.
[[nodiscard]] std::string permissionTrace(std::string_view request, PermissionAnswer answer,
                                          std::string_view topLevelUri);

/// "sign-in request from <host> answered without credentials|left to the engine under
/// <origin>", with "no host" when the engine names none.
[[nodiscard]] std::string signInTrace(const AuthenticationRequest& request,
                                      AuthenticationAnswer answer);

/// "page full screen allowed|refused under <origin>".
[[nodiscard]] std::string pageFullscreenTrace(bool allowed, std::string_view topLevelUri);

/// "print dialog shown|refused (no fresh input of the user's)|refused (a print dialog is
/// open) under <origin>".
[[nodiscard]] std::string printTrace(PrintAnswer answer, std::string_view topLevelUri);

}  // namespace mirvolt::core
