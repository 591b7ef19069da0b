#include "platform/gtk/web_view.hpp"

#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/recovery.hpp"
#include "platform/gtk/view_commands.hpp"
#include "platform/gtk/web_policies.hpp"
#include "shell/appearance.hpp"

namespace mirvolt::gtk {
namespace {

// The web view paints the host page's background for the scheme the page starts in until the
// page paints its own, so a dark page opens without a light flash; it follows the toolkit's
// settings, which the desktop's preference may change while the page loads.
void paint_host_page_background(WebKitWebView* view) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme,
               nullptr);
  const char* override_theme = g_getenv("GTK_THEME");  // GTK's own per-process theme choice
  const auto rgb = shell::appearance::hostPageBackground(shell::appearance::pagesShowDark(
      prefer_dark != FALSE, theme ? theme : "", override_theme ? override_theme : ""));
  g_free(theme);
  const GdkRGBA colour{rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &colour);
}

void follow_host_page_background(WebKitWebView* view) {
  paint_host_page_background(view);
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  auto repaint = G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
    paint_host_page_background(WEBKIT_WEB_VIEW(data));
  });
  g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme", repaint, view,
                          GConnectFlags{});
  g_signal_connect_object(settings, "notify::gtk-theme-name", repaint, view, GConnectFlags{});
}

}  // namespace

shell::Result<WebKitWebView*> createWebView(WebKitWebContext* webContext, const shell::WindowConfig& record,
                                            const shell::AppContext& context) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  // No inspector: the program carries no inspector support.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, !record.javascriptDisabled);
  if (record.userAgent) webkit_settings_set_user_agent(settings, record.userAgent->c_str());
  applyWebSettings(settings);

  // Media may start playing without a user gesture, sound included.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,          //
                                            "web-context", webContext,     //
                                            "settings", settings,          //
                                            "user-content-manager", content,
                                            "website-policies", policies,  //
                                            nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_ref_sink(view);
  const auto bridge_failure = installBridge(content, view, context);
  g_object_unref(content);
  if (bridge_failure) {
    g_object_unref(view);
    return shell::Error{*bridge_failure};
  }
  installWebPolicies(view, context);
  installRecovery(view);
  installViewCommands(view);
  follow_host_page_background(view);
  return view;
}

}  // namespace mirvolt::gtk
