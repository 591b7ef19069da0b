#include "platform/gtk/cookie_policy.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "core/product.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/cookie_rules.hpp"
#include "platform/gtk/dashboard_windows.hpp"
#include "platform/gtk/gerror_result.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

WebKitCookieManager* cookieManagerOf(WebKitWebView* view) {
  return webkit_website_data_manager_get_cookie_manager(
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view)));
}

// Without the rule list, the engine would still send the cookies it kept in earlier runs (a
// third party's script cookies among them) whatever the accept policy: the run gets an empty
// cookie store of its own, an SQLite database in memory (the engine hands the name to SQLite
// as it is), and the persistent store is left as it is for the next run.
void useAnEmptyCookieStore(WebKitWebView* view) {
  bool& given = viewState(view).emptyCookieStore;
  if (given) return;
  webkit_cookie_manager_set_persistent_storage(cookieManagerOf(view),
                                               ":memory:", WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  given = true;
}

void setAcceptPolicy(WebKitWebView* view, core::CookieAcceptance acceptance) {
  WebKitCookieManager* cookies = cookieManagerOf(view);
  switch (acceptance) {
    case core::CookieAcceptance::Always:
      webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
      break;
    case core::CookieAcceptance::NoThirdParty:
      webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
      break;
    case core::CookieAcceptance::Never:
      webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
      useAnEmptyCookieStore(view);
      break;
  }
}

struct Pending {
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<WebKitUserContentFilterStore> store;
  std::string identifier;
  std::string rules;
  std::function<void()> done;
};

void finish(std::unique_ptr<Pending> pending, const core::Result<ContentFilterPtr>& filter) {
  WebKitWebView* view = pending->view.get();
  if (filter && filter.value()) {
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view),
                                           filter.value().get());
    viewState(view).cookieRulesInPlace = true;
    // The host page may have committed already, without the rules and so with no cookies:
    // from now on the dashboard's own are kept and sent.
    if (const std::string& committed = viewState(view).committedUri; !committed.empty())
      applyCookieAcceptance(view, committed);
  } else {
    // Before the host page's first load, so that not even its first requests go out under
    // the accept-always policy the web context starts with.
    applyCookieAcceptance(view, std::string(core::kAppRootUrl));
    g_printerr("%s\n", core::cookieRulesFailedLine(filter ? "" : filter.error()).c_str());
  }
  pending->done();
}

void onSaved(GObject* store, GAsyncResult* result, gpointer data) {
  finish(std::unique_ptr<Pending>(static_cast<Pending*>(data)), withGError([&](GError** error) {
           return ContentFilterPtr(webkit_user_content_filter_store_save_finish(
               WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error));
         }));
}

void onLoaded(GObject* store, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  const auto stored = withGError([&](GError** error) {
    return ContentFilterPtr(webkit_user_content_filter_store_load_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error));
  });
  // Not stored yet (the first start, or rules for another dashboard): compiled and stored below.
  if (stored && stored.value()) return finish(std::move(pending), stored);
  const GBytesPtr source(g_bytes_new(pending->rules.data(), pending->rules.size()));
  Pending* waiting = pending.release();  // until onSaved
  webkit_user_content_filter_store_save(waiting->store.get(), waiting->identifier.c_str(),
                                        source.get(), nullptr, onSaved, waiting);
}

}  // namespace

void installCookieRules(WebKitWebView* view, const std::string& storeDir,
                        std::string_view dashboardOrigin, std::function<void()> done) {
  auto* pending = new Pending{};
  pending->view.reset(WEBKIT_WEB_VIEW(g_object_ref(view)));
  pending->store.reset(webkit_user_content_filter_store_new(storeDir.c_str()));
  pending->rules = core::thirdPartyCookieRules(dashboardOrigin);
  pending->identifier = core::cookieRulesIdentifier(pending->rules);
  pending->done = std::move(done);
  webkit_user_content_filter_store_load(pending->store.get(), pending->identifier.c_str(), nullptr,
                                        onLoaded, pending);
}

void applyCookieAcceptance(WebKitWebView* view, const std::string& topLevelUri) {
  // The policy is the web context's, which all of Mirvolt's windows share.
  std::vector<std::string_view> shown{topLevelUri};
  for (WebKitWebView* other : windowViews())
    if (other != view) shown.emplace_back(viewState(other).committedUri);
  setAcceptPolicy(view, core::cookieAcceptanceFor(shown, viewState(view).cookieRulesInPlace));
}

}  // namespace mirvolt::gtk
