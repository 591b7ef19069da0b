#include "core/web_view/cookie_rules.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/product.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core {
namespace {

// Text as a literal inside a URL filter (the rule format's regular expressions give meaning to .
// and a few more).
std::string literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A filter that matches addresses starting with `text`.
std::string anchored(std::string_view text) {
  std::string out = "^";
  out += literal(text);
  return out;
}

// Every address on `origin` (an https origin, as the dashboard's always is) under `scheme`
// ("https" or "wss"), followed by the "/" every such address has after the origin (the format
// knows no alternatives, so neither "(https|wss)" nor "(/|$)" can be written).
std::string addressesOn(std::string_view scheme, std::string_view origin) {
  constexpr std::string_view kHttps = "https";
  std::string out = anchored(scheme);
  out += literal(origin.substr(kHttps.size()));
  out += '/';
  return out;
}

nlohmann::json rule(nlohmann::json trigger, std::string_view action) {
  return {{"trigger", std::move(trigger)}, {"action", {{"type", action}}}};
}

}  // namespace

std::string thirdPartyCookieRules(std::string_view dashboardOrigin) {
  const std::string dashboardDocuments = addressesOn("https", dashboardOrigin);
  nlohmann::json rules = nlohmann::json::array({
      // Under the host page every site is a guest, https://localhost included (the engine's
      // third-party test would count it as the host page's own site).
      rule({{"url-filter", ".*"}, {"if-top-url", {anchored(kAppRootUrl)}}}, "block-cookies"),
      // Under a page that replaced the host page, that page keeps its own cookies.
      rule({{"url-filter", ".*"}, {"load-type", {"third-party"}}}, "block-cookies"),
  });
  // What the dashboard's own documents ask of its origin, WebSocket handshakes included.
  for (std::string_view scheme : {"https", "wss"}) {
    rules.push_back(rule({{"url-filter", addressesOn(scheme, dashboardOrigin)},
                          {"if-frame-url", {dashboardDocuments}}},
                         "ignore-previous-rules"));
  }
  // The dashboard's document in a frame that shows nothing yet: the host page's dashboard frame
  // at its first load (a frame that already shows a document is named by it, so a third party's
  // frame navigating itself to the dashboard gets nothing).
  rules.push_back(rule({{"url-filter", dashboardDocuments},
                        {"resource-type", {"document"}},
                        {"if-frame-url", {"^about:blank$"}}},
                       "ignore-previous-rules"));
  return rules.dump();
}

std::string cookieRulesIdentifier(std::string_view rules) {
  // FNV-1a: a name, not a secret.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : rules) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("third-party-cookies-") + hex;
}

bool waitsForCookieRules(std::string_view url, bool rulesSettled) {
  return !rulesSettled && !isAppLocalUrl(url);
}

CookieAcceptance cookieAcceptanceFor(std::string_view topLevelUri, bool rulesInPlace) {
  if (!hostPageOnTop(topLevelUri)) return CookieAcceptance::NoThirdParty;
  return rulesInPlace ? CookieAcceptance::Always : CookieAcceptance::Never;
}

std::string cookieRulesFailedLine(std::string_view reason) {
  return std::string(product::kProgramName) +
         ": no site keeps cookies in this run, as the third-party cookie rules could not be "
         "made: " +
         std::string(reason.empty() ? "no reason given" : reason);
}

std::string cookieRulesMissingLine(std::string_view reason) {
  return std::string(product::kProgramName) +
         ": the third-party cookie rules could not be made, and this system keeps its "
         "own cookie policy in this run: " +
         std::string(reason.empty() ? "no reason given" : reason);
}

CookieAcceptance cookieAcceptanceFor(std::span<const std::string_view> topLevelUris,
                                     bool rulesInPlace) {
  CookieAcceptance combined = CookieAcceptance::NoThirdParty;
  for (std::string_view uri : topLevelUris) {
    const CookieAcceptance one = cookieAcceptanceFor(uri, rulesInPlace);
    if (one == CookieAcceptance::Never) return one;
    if (one == CookieAcceptance::Always) combined = one;
  }
  return combined;
}

}  // namespace mirvolt::core
