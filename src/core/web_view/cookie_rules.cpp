#include "core/web_view/cookie_rules.hpp"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/text/app_origin.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core {
namespace {

// The origin as a literal at the start of a URL filter (the rule format's regular expressions
// give meaning to . and a few more), followed by the "/" every address on it has after the
// origin (the format knows no alternatives, so "(/|$)" cannot be written).
std::string originFilter(std::string_view origin) {
  std::string out = "^";
  for (char c : origin) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out + "/";
}

}  // namespace

std::string thirdPartyCookieRules(std::string_view dashboardOrigin) {
  const nlohmann::json rules = nlohmann::json::array({
      {{"trigger", {{"url-filter", ".*"}, {"load-type", {"third-party"}}}},
       {"action", {{"type", "block-cookies"}}}},
      {{"trigger", {{"url-filter", originFilter(dashboardOrigin)}}},
       {"action", {{"type", "ignore-previous-rules"}}}},
  });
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

CookieAcceptance cookieAcceptanceFor(std::string_view topLevelUri) {
  return hostPageOnTop(topLevelUri) ? CookieAcceptance::Always : CookieAcceptance::NoThirdParty;
}

}  // namespace mirvolt::core
