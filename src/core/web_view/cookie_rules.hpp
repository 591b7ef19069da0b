// Which site may keep cookies. The dashboard is a third party of the host page
// (mirvolt://localhost), so its sign-in needs the engine's accept-always policy; every other site
// the dashboard frames or loads (a tracker, an ad) is held back by a content-blocker rule list
// that blocks cookies of third-party loads except the dashboard's own.
#pragma once

#include <string>
#include <string_view>

namespace mirvolt::core {

/// The content-blocker rule list (WebKit's JSON format): block-cookies for every third-party
/// load, then ignore-previous-rules for addresses on the dashboard's origin.
[[nodiscard]] std::string thirdPartyCookieRules(std::string_view dashboardOrigin);

/// The name the compiled list is stored under: it changes with the rules, so a build for
/// another dashboard compiles its own list instead of reusing a stale one.
[[nodiscard]] std::string cookieRulesIdentifier(std::string_view rules);

enum class CookieAcceptance {
  Always,        ///< any site may set cookies; the rule list narrows it
  NoThirdParty,  ///< the engine's default: only the top-level site
};

/// Accept-always is for the host page and its dashboard frame only; once a top-level
/// navigation has replaced the host page, third parties of that page get the engine's default.
[[nodiscard]] CookieAcceptance cookieAcceptanceFor(std::string_view topLevelUri);

}  // namespace mirvolt::core
