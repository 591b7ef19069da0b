// Which site keeps cookies: the rule list that holds back third parties, and the accept policy.
#include "core/web_view/cookie_rules.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace mirvolt::core {
namespace {

// The order of the two rules matters: ignore-previous-rules lifts only the rules before it, so the
// exemption has to follow the block.
TEST(CookieRules, BlockEveryThirdPartyThenExemptTheDashboardsOriginOnly) {
  const auto rules = nlohmann::json::parse(thirdPartyCookieRules("https://dash.example.com:8443"));
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0]["action"]["type"], "block-cookies");
  EXPECT_EQ(rules[0]["trigger"]["load-type"], nlohmann::json::array({"third-party"}));
  EXPECT_EQ(rules[1]["action"]["type"], "ignore-previous-rules");
  // Without a load-type the exemption covers the dashboard's origin when it is loaded as a third
  // party, which is the case the first rule blocks.
  EXPECT_FALSE(rules[1]["trigger"].contains("load-type"));

  // The engine matches URL filters without regard to case, as ECMAScript regular expressions.
  const std::regex exempt(rules[1]["trigger"]["url-filter"].get<std::string>(),
                          std::regex::ECMAScript | std::regex::icase);
  const std::pair<const char*, bool> urls[] = {
      {"https://dash.example.com:8443/", true},
      {"https://dash.example.com:8443/api/session?x=1", true},
      {"https://DASH.example.com:8443/", true},
      {"https://dash.example.com:84430/", false},
      {"https://dash.example.com.evil:8443/", false},
      {"https://dashXexample.com:8443/", false},  // the dot is a dot
      {"https://dash.example.com/", false},       // another port is another origin
      {"http://dash.example.com:8443/", false},
      {"https://tracker.test/?u=https://dash.example.com:8443/", false},
      {"https://evil.test/https://dash.example.com:8443/", false},
  };
  // regex_search accepts a match anywhere in the URL, so the filter itself has to be anchored at
  // the start, or the two URLs that carry the origin further in would be exempted. It must also
  // close the port: 84430 begins with 8443 and is still refused.
  for (const auto& [url, exempted] : urls)
    EXPECT_EQ(std::regex_search(url, exempt), exempted) << url;
}

// The name depends on the rules' text: the same text gives the same name, another origin gives
// another.
TEST(CookieRules, StoredUnderANameThatFollowsTheRules) {
  const std::string a = thirdPartyCookieRules("https://a.example");
  const std::string b = thirdPartyCookieRules("https://b.example");
  EXPECT_EQ(cookieRulesIdentifier(a), cookieRulesIdentifier(a));
  EXPECT_NE(cookieRulesIdentifier(a), cookieRulesIdentifier(b));
  EXPECT_TRUE(cookieRulesIdentifier(a).starts_with("third-party-cookies-"));
}

TEST(CookieRules, AcceptAlwaysOnlyUnderTheHostPage) {
  const std::pair<const char*, CookieAcceptance> cases[] = {
      {"mirvolt://localhost/", CookieAcceptance::Always},
      {"mirvolt://localhost/index.html", CookieAcceptance::Always},
      {"https://dashboard.test:48443/", CookieAcceptance::NoThirdParty},
      {"https://evil.example/", CookieAcceptance::NoThirdParty},
      {"mirvolt://localhost.evil/", CookieAcceptance::NoThirdParty},
      {"", CookieAcceptance::NoThirdParty},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(cookieAcceptanceFor(uri), expected) << uri;
}

}  // namespace
}  // namespace mirvolt::core
