#include "platform/gtk/cookie_policy.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "shell/cookie_rules.hpp"

namespace mirvolt::gtk {
namespace {

struct Pending {
  GObjectPtr<WebKitUserContentManager> manager;
  GObjectPtr<WebKitUserContentFilterStore> store;
  std::string identifier;
  std::string rules;
  std::function<void()> done;
};

void finish(Pending* pending, WebKitUserContentFilter* filter, GError* error) {
  if (filter) {
    webkit_user_content_manager_add_filter(pending->manager.get(), filter);
    webkit_user_content_filter_unref(filter);
  } else {
    g_printerr("mirvolt: third-party cookies are not held back: %s\n",
               error ? error->message : "the rule list could not be made");
  }
  if (error) g_error_free(error);
  pending->done();
  delete pending;
}

void on_saved(GObject* store, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  finish(static_cast<Pending*>(data), filter, error);
}

void on_loaded(GObject* store, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (filter) return finish(pending, filter, nullptr);
  // Not stored yet (the first start, or rules for another dashboard): compile and store it.
  g_clear_error(&error);
  GBytes* source = g_bytes_new(pending->rules.data(), pending->rules.size());
  webkit_user_content_filter_store_save(pending->store.get(), pending->identifier.c_str(), source,
                                        nullptr, on_saved, pending);
  g_bytes_unref(source);
}

}  // namespace

void installCookieRules(WebKitUserContentManager* manager, const std::string& storeDir,
                        std::string_view dashboardOrigin, std::function<void()> done) {
  auto* pending = new Pending{};
  pending->manager.reset(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager)));
  pending->store.reset(webkit_user_content_filter_store_new(storeDir.c_str()));
  pending->rules = shell::thirdPartyCookieRules(dashboardOrigin);
  pending->identifier = shell::cookieRulesIdentifier(pending->rules);
  pending->done = std::move(done);
  webkit_user_content_filter_store_load(pending->store.get(), pending->identifier.c_str(), nullptr,
                                        on_loaded, pending);
}

void applyCookieAcceptance(WebKitWebView* view, const std::string& topLevelUri) {
  WebKitWebsiteDataManager* data =
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view));
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  switch (shell::cookieAcceptanceFor(topLevelUri)) {
    case shell::CookieAcceptance::Always:
      webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
      break;
    case shell::CookieAcceptance::NoThirdParty:
      webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
      break;
  }
}

}  // namespace mirvolt::gtk
