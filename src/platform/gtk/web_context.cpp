#include "platform/gtk/web_context.hpp"

#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "shell/languages.hpp"

namespace mirvolt::gtk {

WebsiteDataFolders userDataFolders(const shell::AppContext& context) {
  const std::string& id = context.config.identifier;
  GCharPtr data(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  return {data.get(), cache.get()};
}

WebKitWebContext* createWebContext(const WebsiteDataFolders& folders, AssetAnswer answer) {
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),  //
                                      "base-cache-directory", folders.cache.c_str(), nullptr));
  GCharPtr cookies(g_build_filename(folders.data.c_str(), "cookies.sqlite", nullptr));
  WebKitCookieManager* cookie_manager = webkit_website_data_manager_get_cookie_manager(manager.get());
  webkit_cookie_manager_set_persistent_storage(cookie_manager, cookies.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // The dashboard is a cross-site frame of the host page (mirvolt://localhost), so under the
  // engine's default policy (no third party) it cannot set a cookie and its sign-in never
  // sticks; WebKitGTK has no per-site cookie grant. So the policy is "always" while the host page
  // is the top-level document (cookie_policy.cpp switches it back for any other), and a
  // content-blocker list blocks the cookies of every third-party load but the dashboard's.
  // Tracking prevention stays off, as it would turn "always" back into "no third party".
  webkit_cookie_manager_set_accept_policy(cookie_manager, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  webkit_website_data_manager_set_itp_enabled(manager.get(), FALSE);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager.get());
  // navigator.language and Accept-Language as BCP 47 tags from the user's locale: the engine
  // would otherwise pass a C locale on as "C", on which a page's Intl calls throw.
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) names.emplace_back(*name);
  const std::vector<std::string> languages = shell::preferredLanguages(names);
  std::vector<const gchar*> tags;
  for (const std::string& tag : languages) tags.push_back(tag.c_str());
  tags.push_back(nullptr);
  webkit_web_context_set_preferred_languages(web_context, tags.data());
  installAppScheme(web_context, std::move(answer));
  return web_context;
}

}  // namespace mirvolt::gtk
