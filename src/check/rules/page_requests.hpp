// The checks of what the dashboard's page asks of the window beyond its frame: new windows for
// its own pages and downloads, which a Mirvolt build does only with the option for each.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "check/rules/dashboard_check.hpp"

namespace mirvolt::core::check {

/// The page script's report of the document's links and forms: a JSON array of
/// {"address", "target", "targetsAFrame", "download"}; anything else in it is skipped, and a
/// report that does not parse gives none.
[[nodiscard]] std::vector<LinkSeen> parseLinks(std::string_view json);

/// Whether following the link opens a new window: a target that is none of _self, _parent and
/// _top (in any letter case) and names no frame of the document.
[[nodiscard]] bool opensNewWindow(const LinkSeen& link);

/// At most this many addresses are listed under a finding.
inline constexpr std::size_t kListedLinks = 5;

/// A warning, with the option to build with, when links or forms open pages of `origin` in a
/// new window; links to other sites are the user's browser's (Mirvolt offers them to it).
[[nodiscard]] CheckResult newWindowsCheck(std::span<const LinkSeen> links, std::string_view origin);

/// A warning, with the option to build with, when links download files (a download attribute).
[[nodiscard]] CheckResult downloadsCheck(std::span<const LinkSeen> links);

}  // namespace mirvolt::core::check
