// A web view's state in the real engine: each top-level commit records the committed address
// and what it puts on top before any listener hears of it, for the documents the program
// really shows (the host page, at its root or at another address of its origin, the stopped
// page loaded as HTML, a site's document).
#include "platform/gtk/view_state.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "app/generate_context.hpp"
#include "core/notices/recovery.hpp"
#include "gtk_test_support.hpp"
#include "platform/gtk/app_scheme.hpp"

namespace mirvolt::gtk {
namespace {

struct Heard {
  std::string committedUri;
  core::OnTop onTop;
};

struct Load {
  const char* name;
  const char* uri;   ///< loaded by address, or
  const char* html;  ///< loaded as HTML, with `baseUri`
  const char* baseUri;
  std::string expectedUri;
  core::TopDocument expectedDocument;
};

TEST(ViewState, EachCommitNamesWhatIsOnTopBeforeTheListenersHear) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run-with-xvfb.sh)";
  static const core::AppContext context = app::generateContext().value();
  OffscreenView offscreen(context);
  WebKitWebView* view = offscreen.view;

  EXPECT_EQ(viewState(view).committedUri, "");
  EXPECT_FALSE(hostPageOnTop(view));

  Loop loop;
  std::vector<Heard> heard;
  int firstFinishes = 0;
  onTopLevelCommit(view, [&heard](WebKitWebView* v, const core::OnTop& top) {
    heard.push_back({viewState(v).committedUri, top});
  });
  onTopLevelFinish(view, [&loop](WebKitWebView*) { loop.quit(); });
  onNextTopLevelFinish(view, [&firstFinishes](WebKitWebView*) { ++firstFinishes; });

  const std::string stopped = core::stoppedPageHtml();
  using D = core::TopDocument;
  const Load loads[] = {
      {"host page", "mirvolt://localhost/", nullptr, nullptr, "mirvolt://localhost/", D::HostPage},
      {"host page at another address", "mirvolt://localhost/elsewhere.html?x=1", nullptr, nullptr,
       "mirvolt://localhost/elsewhere.html?x=1", D::HostPage},
      {"stopped page", nullptr, stopped.c_str(), nullptr, "about:blank", D::Other},
      {"a site's document", nullptr, "<p>a site</p>", "https://dashboard.test:48443/?top=1",
       "https://dashboard.test:48443/?top=1", D::Other},
      {"host page again", "mirvolt://localhost/#top", nullptr, nullptr, "mirvolt://localhost/#top",
       D::HostPage},
  };
  for (const Load& l : loads) {
    heard.clear();
    if (l.uri)
      webkit_web_view_load_uri(view, l.uri);
    else
      webkit_web_view_load_html(view, l.html, l.baseUri);
    ASSERT_TRUE(loop.run(30)) << l.name << " did not finish loading";
    ASSERT_EQ(heard.size(), 1u) << l.name;
    EXPECT_EQ(heard[0].committedUri, l.expectedUri) << l.name;
    EXPECT_EQ(heard[0].onTop, core::onTop(l.expectedUri)) << l.name;
    EXPECT_EQ(heard[0].onTop.document, l.expectedDocument) << l.name;
    EXPECT_EQ(hostPageOnTop(view), l.expectedDocument == D::HostPage) << l.name;
  }
  EXPECT_EQ(firstFinishes, 1);
}

}  // namespace
}  // namespace mirvolt::gtk
