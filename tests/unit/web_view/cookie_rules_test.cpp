// Which site keeps cookies: the rule list that holds back third parties, and the accept policy.
#include "core/web_view/cookie_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirvolt::core {
namespace {

// One load as the engine's content blockers see it: the address asked, the address of the
// document the asking frame shows, the top-level document's address, and the resource type.
struct Load {
  std::string url;
  std::string frame;
  std::string top = "mirvolt://localhost/";
  std::string type = "fetch";
};

std::string hostOf(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return "";
  const auto end = url.find_first_of(":/?#", start + 3);
  return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

bool matchesAny(const nlohmann::json& patterns, const std::string& text) {
  for (const auto& p : patterns) {
    // The engine's filters are ECMAScript regular expressions matched without regard to case.
    if (std::regex_search(
            text, std::regex(p.get<std::string>(), std::regex::ECMAScript | std::regex::icase)))
      return true;
  }
  return false;
}

// The engine's reading of the list, as far as these rules use it: rules apply in order; a
// matching block-cookies blocks, a matching ignore-previous-rules undoes what came before. A
// trigger field this model does not know fails the test, so the model cannot silently fall
// behind the rules.
bool cookiesBlocked(const std::string& rulesJson, const Load& load) {
  bool blocked = false;
  for (const auto& rule : nlohmann::json::parse(rulesJson)) {
    const auto& trigger = rule.at("trigger");
    bool matches = matchesAny(nlohmann::json::array({trigger.at("url-filter")}), load.url);
    for (const auto& [key, value] : trigger.items()) {
      if (key == "url-filter") continue;
      if (key == "if-top-url") {
        matches = matches && matchesAny(value, load.top);
      } else if (key == "if-frame-url") {
        matches = matches && matchesAny(value, load.frame);
      } else if (key == "resource-type") {
        matches = matches && std::find(value.begin(), value.end(), load.type) != value.end();
      } else if (key == "load-type") {
        // Third party: another host than the top-level document's (ports do not count).
        const bool thirdParty = hostOf(load.url) != hostOf(load.top);
        matches =
            matches && value == nlohmann::json::array({thirdParty ? "third-party" : "first-party"});
      } else {
        ADD_FAILURE() << "a trigger field the model does not know: " << key;
      }
    }
    if (!matches) continue;
    const std::string action = rule.at("action").at("type");
    if (action == "block-cookies")
      blocked = true;
    else if (action == "ignore-previous-rules")
      blocked = false;
    else
      ADD_FAILURE() << "an action the model does not know: " << action;
  }
  return blocked;
}

constexpr const char* kDash = "https://dash.example.com:8443";

TEST(CookieRules, TheDashboardsOwnDocumentsAloneSendAndKeepItsCookies) {
  const std::string rules = thirdPartyCookieRules(kDash);
  const std::string page = std::string(kDash) + "/app/";
  const std::string other = "https://tracker.test/frame";
  const std::string localhost = "https://localhost:48445/frame";
  struct Case {
    const char* what;
    Load load;
    bool blocked;
  };
  const Case cases[] = {
      // The dashboard's documents asking its origin, every scheme it uses.
      {"fetch", {std::string(kDash) + "/api/session?x=1", page}, false},
      {"WebSocket", {"wss://dash.example.com:8443/socket", page, {}, "websocket"}, false},
      {"host name in capitals", {"https://DASH.example.com:8443/api", page}, false},
      {"its next document", {std::string(kDash) + "/next", page, {}, "document"}, false},
      {"its first document in the new frame", {page, "about:blank", {}, "document"}, false},
      // Not the dashboard's origin, though it looks like it.
      {"plain http", {"http://dash.example.com:8443/api", page}, true},
      {"plain ws", {"ws://dash.example.com:8443/socket", page, {}, "websocket"}, true},
      {"another port", {"https://dash.example.com/api", page}, true},
      {"a longer port", {"https://dash.example.com:84430/api", page}, true},
      {"a longer host", {"https://dash.example.com.evil:8443/", page}, true},
      {"a dot that is no dot", {"https://dashXexample.com:8443/", page}, true},
      {"the origin in a query",
       {"https://tracker.test/?u=https://dash.example.com:8443/", page},
       true},
      {"the origin in a path", {"https://evil.test/https://dash.example.com:8443/", page}, true},
      // Other sites the dashboard embeds or asks, including the host page's host.
      {"the dashboard asks a tracker", {"https://tracker.test/pixel", page, {}, "image"}, true},
      {"a tracker's frame document", {other, page, {}, "document"}, true},
      {"a tracker asks itself", {"https://tracker.test/api", other}, true},
      {"localhost asks itself", {"https://localhost:48445/api", localhost}, true},
      {"localhost's frame document", {localhost, page, {}, "document"}, true},
      // Another site's frame asking the dashboard's origin, as a browser sends no Strict or Lax
      // cookie with a request another site starts.
      {"a tracker fetches the dashboard", {std::string(kDash) + "/api", other}, true},
      {"a tracker's WebSocket",
       {"wss://dash.example.com:8443/socket", other, {}, "websocket"},
       true},
      {"a tracker's frame navigates to it", {page, other, {}, "document"}, true},
      {"localhost fetches the dashboard", {std::string(kDash) + "/api", localhost}, true},
      {"a frame whose address holds the origin",
       {std::string(kDash) + "/api", "https://evil.test/https://dash.example.com:8443/"},
       true},
      {"a new frame fetches, not loads a document",
       {std::string(kDash) + "/api", "about:blank"},
       true},
      // Once a top-level navigation has replaced the host page.
      {"the dashboard on top asks itself", {std::string(kDash) + "/api", page, page}, false},
      {"another page on top asks itself",
       {"https://docs.test/a", "https://docs.test/", "https://docs.test/"},
       false},
      {"a tracker under it", {"https://tracker.test/a", page, page}, true},
  };
  for (const auto& [what, load, blocked] : cases)
    EXPECT_EQ(cookiesBlocked(rules, load), blocked)
        << what << ": " << load.url << " from " << load.frame << " under " << load.top;
}

TEST(CookieRules, StoredUnderANameThatFollowsTheRules) {
  const std::string a = thirdPartyCookieRules("https://a.example");
  const std::string b = thirdPartyCookieRules("https://b.example");
  EXPECT_EQ(cookieRulesIdentifier(a), cookieRulesIdentifier(a));
  EXPECT_NE(cookieRulesIdentifier(a), cookieRulesIdentifier(b));
  EXPECT_TRUE(cookieRulesIdentifier(a).starts_with("third-party-cookies-"));
}

// The host page loads at once; everything else, the dashboard's frame first, waits for the rules.
TEST(CookieRules, OnlyTheHostPageLoadsBeforeTheRulesAreSettled) {
  struct Case {
    const char* url;
    bool settled;
    bool waits;
  };
  const Case cases[] = {
      {"mirvolt://localhost/", false, false},
      {"mirvolt://localhost", false, false},
      {"mirvolt://localhost/index.html?x#y", false, false},
      {"https://dashboard.test:48443/", false, true},
      {"https://dashboard.test:48443/#macos-frame", false, true},
      {"mirvolt://localhost.evil/", false, true},
      {"mirvolt://other/", false, true},
      {"about:blank", false, true},
      {"", false, true},
      {"https://dashboard.test:48443/", true, false},
      {"https://tracker.example/", true, false},
  };
  for (const auto& [url, settled, waits] : cases)
    EXPECT_EQ(waitsForCookieRules(url, settled), waits) << url << " settled " << settled;
}

TEST(CookieRules, AcceptAlwaysOnlyUnderTheHostPageAndWithTheRulesInPlace) {
  struct Case {
    const char* uri;
    bool rulesInPlace;
    CookieAcceptance expected;
    bool allowedWhereOnlyAllowOrDisallow;  // WKWebView's data store
  };
  const Case cases[] = {
      {"mirvolt://localhost/", true, CookieAcceptance::Always, true},
      {"mirvolt://localhost/index.html", true, CookieAcceptance::Always, true},
      {"https://dashboard.test:48443/", true, CookieAcceptance::NoThirdParty, true},
      {"https://evil.example/", true, CookieAcceptance::NoThirdParty, true},
      {"mirvolt://localhost.evil/", true, CookieAcceptance::NoThirdParty, true},
      {"", true, CookieAcceptance::NoThirdParty, true},
      // Without the rules every site under the host page could keep cookies: none does.
      {"mirvolt://localhost/", false, CookieAcceptance::Never, false},
      {"https://dashboard.test:48443/", false, CookieAcceptance::NoThirdParty, true},
  };
  for (const auto& [uri, rulesInPlace, expected, allowed] : cases) {
    EXPECT_EQ(cookieAcceptanceFor(uri, rulesInPlace), expected) << uri << " " << rulesInPlace;
    EXPECT_EQ(cookiesAllowed(cookieAcceptanceFor(uri, rulesInPlace)), allowed)
        << uri << " " << rulesInPlace;
  }
}

TEST(CookieRules, TheFailureLineSaysWhy) {
  EXPECT_EQ(cookieRulesFailedLine("the store is read-only"),
            "mirvolt: no site keeps cookies in this run, as the third-party cookie rules could "
            "not be made: the store is read-only");
  EXPECT_EQ(cookieRulesFailedLine(""),
            "mirvolt: no site keeps cookies in this run, as the third-party cookie rules could "
            "not be made: no reason given");
  EXPECT_EQ(cookieRulesMissingLine("compilation failed"),
            "mirvolt: the third-party cookie rules could not be made, and this system keeps its "
            "own cookie policy in this run: compilation failed");
}

// Mirvolt's windows share one web context and so one policy: a dashboard page in a second
// window must not take the host page's framed dashboard off accept-always.
TEST(CookieRules, OnePolicyServesEveryWindow) {
  constexpr std::string_view kHost = "mirvolt://localhost/";
  constexpr std::string_view kDashboard = "https://dashboard.test:48443/?notebook=1";
  struct Case {
    std::vector<std::string_view> shown;
    bool rulesInPlace;
    CookieAcceptance expected;
  };
  const Case cases[] = {
      {{kHost}, true, CookieAcceptance::Always},
      {{kHost, kDashboard}, true, CookieAcceptance::Always},
      {{kDashboard, kHost}, true, CookieAcceptance::Always},
      {{kDashboard, kDashboard}, true, CookieAcceptance::NoThirdParty},
      {{kDashboard, kHost}, false, CookieAcceptance::Never},
      {{kDashboard}, false, CookieAcceptance::NoThirdParty},
      {{}, true, CookieAcceptance::NoThirdParty},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cookieAcceptanceFor(std::span<const std::string_view>(c.shown), c.rulesInPlace),
              c.expected)
        << c.shown.size() << " windows, rules " << c.rulesInPlace;
}

}  // namespace
}  // namespace mirvolt::core
