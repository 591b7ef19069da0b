// Which website-data records outlive a run: the dashboard's site and the host page's, nothing
// else, whatever the case or a final dot.
#include "core/web_view/website_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

TEST(KeepsWebsiteData, OnlyTheDashboardsSiteAndTheHostPagesAreKept) {
  struct Case {
    std::string_view record;
    std::string_view dashboard;
    bool kept;
  };
  const Case cases[] = {
      // The dashboard's host, as the engine names its record (no scheme, no port).
      {"dashboard.test", "https://dashboard.test:48443", true},
      {"DASHBOARD.test", "https://dashboard.test:48443", true},
      {"dashboard.test.", "https://dashboard.test:48443", true},
      {"app.example.com", "https://app.example.com", true},
      // A domain above it, which the engine may file the dashboard's data under.
      {"example.com", "https://app.example.com", true},
      {"example.com", "https://a.b.example.com", true},
      // The host page's origin, mirvolt://localhost.
      {"localhost", "https://dashboard.test:48443", true},
      {"localhost", "https://localhost:8443", true},
      // Every other site: a tracker, a sibling or a child of the dashboard's host, a look-alike.
      {"tracker.test", "https://dashboard.test:48443", false},
      {"127.0.0.1", "https://dashboard.test:48443", false},
      {"other.example.com", "https://app.example.com", false},
      {"sub.app.example.com", "https://app.example.com", false},
      {"badexample.com", "https://app.example.com", false},
      {"example.com", "https://badexample.com", false},
      {"dashboard.test.evil", "https://dashboard.test:48443", false},
      {"evil-dashboard.test", "https://dashboard.test:48443", false},
      // A top-level label alone would hold every site under it.
      {"test", "https://dashboard.test:48443", false},
      {"com", "https://app.example.com", false},
      // An address has no domain above it.
      {"127.0.0.1", "https://127.0.0.1:8443", true},
      {"0.0.1", "https://127.0.0.1:8443", false},
      {"0.1", "https://127.0.0.1:8443", false},
      {"[::1]", "https://[::1]:8443", true},
      {":1]", "https://[::1]:8443", false},
      // The engine's own groups and names that are no site.
      {"Local files", "https://dashboard.test:48443", false},
      {"", "https://dashboard.test:48443", false},
      {".", "https://dashboard.test:48443", false},
      // No dashboard origin to compare with: only the host page's.
      {"dashboard.test", "not an origin", false},
      {"localhost", "not an origin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " for " + std::string(c.dashboard));
    EXPECT_EQ(keepsWebsiteData(c.record, c.dashboard), c.kept);
  }
}

TEST(WebsiteDataTrace, NamesWhatWasRemoved) {
  struct Case {
    std::vector<std::string> removed;
    std::string_view line;
  };
  const Case cases[] = {
      {{}, "website data: nothing to remove"},
      {{"tracker.test"}, "website data removed for tracker.test"},
      {{"tracker.test", "ads.example"}, "website data removed for tracker.test, ads.example"},
  };
  for (const Case& c : cases) EXPECT_EQ(websiteDataTrace(c.removed), c.line);
}

}  // namespace
}  // namespace mirvolt::core
