// Which site may keep and send cookies. The dashboard is a third party of the host page
// (mirvolt://localhost), so its sign-in needs the engine's accept-always policy; a
// content-blocker rule list then keeps the dashboard's cookies to the requests its own documents
// make to its origin, and holds back every other site's (a tracker, an ad, a page on
// https://localhost, which the engine would count as the host page's own site).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mirvolt::core {

/// The content-blocker rule list (WebKit's JSON format), read in order, a later matching rule
/// overriding an earlier one: block-cookies for every load under the host page and for every
/// third-party load elsewhere; then ignore-previous-rules for https and wss addresses on the
/// dashboard's origin asked by a document of that origin, and for the dashboard's documents
/// loaded into a frame that holds no document yet (the engine names the loading frame by the
/// document it shows, `about:blank` for a new frame).
[[nodiscard]] std::string thirdPartyCookieRules(std::string_view dashboardOrigin);

/// The name the compiled list is stored under: it changes with the rules, so a build for
/// another dashboard compiles its own list instead of reusing a stale one.
[[nodiscard]] std::string cookieRulesIdentifier(std::string_view rules);

enum class CookieAcceptance {
  Always,        ///< any site may set cookies; the rule list narrows it
  NoThirdParty,  ///< the engine's default: only the top-level site
  Never,         ///< no site keeps a cookie or is sent one kept in an earlier run
};

/// Whether a navigation waits for the rule list while the list is still being loaded or made:
/// every navigation but the host page's own (an app-local address), so that the host page
/// starts loading at once, and the dashboard's frame, or any other page, never loads before
/// the rules that keep its cookies to its own documents are in place.
[[nodiscard]] bool waitsForCookieRules(std::string_view url, bool rulesSettled);

/// Accept-always is for the host page and its dashboard frame only, and only with the rule list
/// in place: without it the host page gets no cookies at all rather than every site's (the
/// engine's own third-party test counts https://localhost as the host page's site). Once a
/// top-level navigation has replaced the host page, third parties of that page get the
/// engine's default.
[[nodiscard]] CookieAcceptance cookieAcceptanceFor(std::string_view topLevelUri, bool rulesInPlace);

/// Whether any site may keep cookies under an acceptance, for an engine whose cookie policy is
/// only allow or disallow (WKWebView's data store): there the engine's own third-party rule
/// stands for NoThirdParty, and the rule list narrows Always as it does everywhere.
[[nodiscard]] constexpr bool cookiesAllowed(CookieAcceptance acceptance) {
  return acceptance != CookieAcceptance::Never;
}

/// The line for standard error when the rule list could not be made (the run then keeps no
/// cookies): `reason` is the engine's.
[[nodiscard]] std::string cookieRulesFailedLine(std::string_view reason);

/// The line for standard error when the rule list could not be made on an engine that cannot
/// refuse every cookie (WKWebView before macOS 14): its own default policy stays.
[[nodiscard]] std::string cookieRulesMissingLine(std::string_view reason);

/// The one policy of a web context whose views (Mirvolt's windows) show these top-level
/// addresses: a window that has lost its cookies for the run (Never) keeps them lost for all;
/// otherwise one host page is enough for Always, which the rule list narrows for the other
/// windows as well (it blocks every third party's cookies, whatever the top document); with no
/// host page shown, the engine's default.
[[nodiscard]] CookieAcceptance cookieAcceptanceFor(std::span<const std::string_view> topLevelUris,
                                                   bool rulesInPlace);

}  // namespace mirvolt::core
