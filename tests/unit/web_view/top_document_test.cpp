// What is on top of the web view after a commit, told by the committed top-level address.
#include "core/web_view/top_document.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace mirvolt::core {
namespace {

TEST(TopDocument, TheCommittedAddressTellsWhatIsOnTop) {
  constexpr OnTop kHostPage{TopDocument::HostPage, DashboardFrame::AtDashboard};
  constexpr OnTop kOther{TopDocument::Other, DashboardFrame::Elsewhere};
  const struct {
    std::string_view uri;
    OnTop expected;
  } cases[] = {
      {"mirvolt://localhost/", kHostPage},
      {"mirvolt://localhost", kHostPage},
      {"mirvolt://localhost/?theme=dark", kHostPage},
      {"mirvolt://localhost/#top", kHostPage},
      {"mirvolt://localhost/index.html?x=1#y", kHostPage},
      // The asset table answers an address that names no asset with the host page.
      {"mirvolt://localhost/other.html", kHostPage},
      {"mirvolt://localhost.evil/", kOther},
      {"mirvolt://localhost:8080/", kOther},
      {"mirvolt://other/", kOther},
      {"mirvolt:localhost/", kOther},
      {"MIRVOLT://localhost/", kOther},  // the engine hands addresses over with a lower-case scheme
      {"file:///usr/share/mirvolt/index.html", kOther},
      {"data:text/html,<p>mirvolt://localhost/</p>", kOther},
      {"https://dashboard.test:48443/", kOther},  // the dashboard after navigating the window
      {"http://localhost/", kOther},
      {"https://evil.example/?next=mirvolt://localhost/", kOther},
      {"about:blank", kOther},  // also the stopped page, loaded as HTML with no base address
      {"", kOther},             // nothing committed yet
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onTop(c.uri), c.expected) << c.uri;
    EXPECT_EQ(hostPageOnTop(c.uri), c.expected.document == TopDocument::HostPage) << c.uri;
  }
}

TEST(TopDocument, TheDashboardFramesDocumentIsTheDashboardsRoot) {
  constexpr std::string_view kDashboard = "https://dashboard.test:48443";
  const struct {
    std::string_view uri;
    bool frameDocument;
  } cases[] = {
      {"https://dashboard.test:48443/", true},
      {"https://dashboard.test:48443/#macos-frame", true},
      {"https://dashboard.test:48443", false},
      {"https://dashboard.test:48443/?top=1", false},  // the dashboard reached by the top level
      {"https://dashboard.test:48443/index.html", false},
      {"https://dashboard.test:48443/assets/app.js", false},
      {"https://dashboard.test:4844/", false},
      {"https://dashboard.test:48443.evil/", false},
      {"http://dashboard.test:48443/", false},
      {"mirvolt://localhost/", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isDashboardFrameDocument(c.uri, kDashboard), c.frameDocument) << c.uri;
}

}  // namespace
}  // namespace mirvolt::core
