/*
 * Builds the web context around a data manager whose folders the caller chooses. The manager's
 * storage and cookie settings are made before the context is created from it; the scheme and
 * download handlers are then installed on the context, whose reference passes to the caller.
 */
#include "platform/gtk/web_context.hpp"

#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/webkitgtk_compat.hpp"

namespace mirvolt::gtk {

WebsiteDataFolders userDataFolders(const core::AppContext& context) {
  const std::string& id = context.config.identifier;
  GCharPtr data(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  GCharPtr cache(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  // The returned strings are copies, made before the GLib buffers are freed.
  return {data.get(), cache.get()};
}

WebKitWebContext* createWebContext(const WebsiteDataFolders& folders, AssetAnswer answer) {
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),  //
                                      "base-cache-directory", folders.cache.c_str(), nullptr));
  // Kept inside the data folder, so contexts with different folders do not share cookies.
  GCharPtr cookies(g_build_filename(folders.data.c_str(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  compat::allowFramedDashboardCookies(manager.get());
  WebKitWebContext* webContext = webkit_web_context_new_with_website_data_manager(manager.get());
  compat::preferLocaleLanguages(webContext);
  installAppScheme(webContext, std::move(answer));
  installDownloadPolicy(webContext);
  return webContext;
}

}  // namespace mirvolt::gtk
