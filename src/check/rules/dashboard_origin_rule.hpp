// The rule a dashboard origin must meet, in the core, for origins given at run time (the
// mirvolt-check command's argument). It is the rule the build applies to
// MIRVOLT_DASHBOARD_ORIGIN (cmake/MirvoltOptions.cmake): the host page's markup and script
// compare the origin character for character with what the engine reports, so only a value
// that is its own serialised form is taken.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace mirvolt::core {

/// The origin itself when it is a serialised https origin: "https://", a lower-case host of
/// dot-separated labels (letters, digits, inner hyphens), ":port" only when the port is not
/// 443 (no leading zero, at most 65535), nothing after. A host whose last label is a number is
/// an IPv4 address to a URL parser, which rewrites every spelling but dotted decimal, so only
/// four decimal numbers 0-255 are taken there. Otherwise an error naming what is wrong.
[[nodiscard]] Result<std::string> checkDashboardOrigin(std::string_view origin);

}  // namespace mirvolt::core
