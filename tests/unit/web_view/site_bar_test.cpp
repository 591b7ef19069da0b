// The bar that names the shown site while the host page is not on top.
#include "core/web_view/site_bar.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::core {
namespace {

TEST(SiteBar, ShownOffTheHostPageNamingTheSite) {
  const struct {
    std::string_view uri;
    std::optional<std::string> site;  // none: no bar
  } cases[] = {
      {"mirvolt://localhost/", std::nullopt},
      {"mirvolt://localhost/other.html?x=1#y", std::nullopt},
      {"", std::nullopt},             // nothing committed yet
      {"about:blank", std::nullopt},  // also the stopped page
      {"https://dashboard.test:48443/?top=1", "dashboard.test:48443"},
      {"https://evil.example/login#x", "evil.example"},
      {"https://EVIL.example:443/", "evil.example"},
      {"http://evil.example/", "http://evil.example"},
      {"http://evil.example:80/", "http://evil.example"},
      {"https://[::1]:8443/", "[::1]:8443"},
      // The app-local scheme on another host is another site.
      {"mirvolt://localhost.evil/", "mirvolt://localhost.evil"},
      {"mirvolt://localhost:8080/", "mirvolt://localhost:8080"},
      {"blob:https://evil.example/8c4e-11", "evil.example"},
      // User information names no site: the host after it is the site.
      {"https://dashboard.test@evil.example/", "evil.example"},
      {"https://user:pa%40ss@evil.example:8443/x?y=a@b", "evil.example:8443"},
      {"https://evil.example/path@dashboard.test/", "evil.example"},
      {"https://evil.example?next=@dashboard.test", "evil.example"},
      {"https://evil.example#@dashboard.test", "evil.example"},
      {"https://dashboard.test@x@evil.example/", "evil.example"},
      // What the parser cannot read is named by its scheme, never by text the page chose.
      {"https://evil.example:99999/", "https"},
      {"data:text/html,<p>dashboard.test</p>", "data"},
  };
  for (const auto& c : cases) {
    const auto bar = siteBarFor(c.uri);
    if (!c.site)
      EXPECT_EQ(bar, std::nullopt) << c.uri;
    else
      EXPECT_EQ(bar, SiteBar{*c.site}) << c.uri;
  }
}

TEST(SiteBar, ShownSiteHasNoControlOrBidiCharacters) {
  // A host name of 253 bytes with its scheme and port fits; a byte more is cut.
  const std::string longest(300, 'a');
  const std::string tooLong(301, 'a');
  const std::string cut = longest + "...";
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"evil.example", "evil.example"},
      {"b\xc3\xbc"
       "cher.example",
       "b\xc3\xbc"
       "cher.example"},  // other letters stay
      {"a\tb\nc\x7f"
       "d",
       "a b c d"},  // controls become spaces
      {"a\xc2\x85"
       "b\xc2\x9f"
       "c",
       "a b c"},  // C1 controls too
      {"moc.\xe2\x80\xae"
       "evil",
       "moc.evil"},  // U+202E
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"
       "a",
       "a"},  // U+202A to U+202D
      {"\xe2\x81\xa6"
       "a\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "a"},  // U+2066 to U+2069
      {"\xe2\x80\x8e"
       "a\xe2\x80\x8f\xd8\x9c",
       "a"},  // U+200E, U+200F, U+061C
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},                         // ill-formed: U+FFFD
      {"\xe2\x80", "\xef\xbf\xbd"},  // cut off
      {longest, longest},
      {tooLong, cut},
  };
  for (const auto& c : cases) EXPECT_EQ(shownSite(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace mirvolt::core
