/*
 * Small helpers that each adjust one WebKitGTK, libsoup or GDK object handed in by the caller;
 * they share no state. The context, data manager and settings functions change what pages are
 * allowed or told, the response function fills in one reply of the app's scheme, and the last two
 * look up an installed GTK theme and watch for a change of its name.
 */
#include "platform/gtk/webkitgtk_compat.hpp"

#include <libsoup/soup.h>

#include <cstring>

#include "core/text/languages.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk::compat {

void allowFramedDashboardCookies(WebKitWebsiteDataManager* manager) {
  // The data manager keeps ownership of the cookie manager, so nothing is released here.
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  webkit_website_data_manager_set_itp_enabled(manager, FALSE);
}

void preferLocaleLanguages(WebKitWebContext* webContext) {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name)
    names.emplace_back(*name);
  const std::vector<std::string> languages = core::preferredLanguages(names);
  // These pointers borrow from `languages`, which must therefore stay alive and unchanged until
  // the call below returns. The engine reads up to the closing nullptr.
  std::vector<const gchar*> tags;
  for (const std::string& tag : languages) tags.push_back(tag.c_str());
  tags.push_back(nullptr);
  webkit_web_context_set_preferred_languages(webContext, tags.data());
}

void allowPictureInPicture(WebKitSettings* settings) {
  // The features are borrowed from this list. An engine that does not know the identifier leaves
  // the settings as they were.
  const FeatureListPtr features(webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "AllowsPictureInPictureMediaPlayback") ==
        0) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
      return;
    }
  }
}

void registerSchemeAsSecureWithCors(WebKitWebContext* webContext, const std::string& scheme) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void setSchemeResponseHeaders(WebKitURISchemeResponse* response,
                              const std::vector<core::HttpHeader>& headers) {
  SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const core::HttpHeader& h : headers) {
    soup_message_headers_append(list, h.name.c_str(), h.value.c_str());
    // The comparison is case-sensitive: a header spelled "content-type" would reach the list but
    // not the response's own field.
    if (h.name == "Content-Type")
      webkit_uri_scheme_response_set_content_type(response, h.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, list);  // takes the headers
}

bool gtkThemeInstalled(const std::string& name) {
  if (name.empty()) return true;  // GTK's default
  for (const char* builtIn : {"Adwaita", "HighContrast", "HighContrastInverse"})
    if (name == builtIn) return true;
  std::vector<std::string> roots = {std::string(g_get_user_data_dir()) + "/themes",
                                    std::string(g_get_home_dir()) + "/.themes"};
  for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir)
    roots.push_back(std::string(*dir) + "/themes");
  // One hit in any root is enough. For a theme "Foo" and the data folder /usr/share, the file
  // tested is /usr/share/themes/Foo/gtk-3.0/gtk.css.
  for (const std::string& root : roots) {
    const GCharPtr css(g_build_filename(root.c_str(), name.c_str(), "gtk-3.0", "gtk.css", nullptr));
    if (g_file_test(css.get(), G_FILE_TEST_EXISTS)) return true;
  }
  return false;
}

void handleEventsNotingThemeChanges(void (*sessionThemeChanged)()) {
  // GDK takes a plain function pointer, so the lambda captures nothing and the callback travels as
  // its user data.
  gdk_event_handler_set(
      [](GdkEvent* event, gpointer data) {
        gtk_main_do_event(event);
        // GdkEvent is a union: the type must be checked before the setting member is read.
        if (event->type == GDK_SETTING && event->setting.name &&
            std::strcmp(event->setting.name, "gtk-theme-name") == 0)
          reinterpret_cast<void (*)()>(data)();
      },
      reinterpret_cast<gpointer>(sessionThemeChanged), nullptr);
}

}  // namespace mirvolt::gtk::compat
