#include "platform/gtk/web_view.hpp"

#include "core/appearance/appearance.hpp"
#include "core/web_view/view_settings.hpp"
#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/recovery.hpp"
#include "platform/gtk/view_commands.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/web_policies.hpp"

namespace mirvolt::gtk {
namespace {

// The web view paints the host page's background for the scheme the page starts in until the
// page paints its own, so a dark page opens without a light flash; it follows the toolkit's
// settings, which the desktop's preference may change while the page loads.
void paintHostPageBackground(WebKitWebView* view) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  gboolean preferDark = FALSE;
  gchar* rawTheme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name",
               &rawTheme, nullptr);
  const GCharPtr theme(rawTheme);
  const char* overrideTheme = g_getenv("GTK_THEME");  // GTK's own per-process theme choice
  const auto rgb = core::appearance::hostPageBackground(core::appearance::pagesShowDark(
      preferDark != FALSE, theme ? theme.get() : "", overrideTheme ? overrideTheme : ""));
  const GdkRGBA colour{rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &colour);
}

void followHostPageBackground(WebKitWebView* view) {
  paintHostPageBackground(view);
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  auto repaint = G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
    paintHostPageBackground(WEBKIT_WEB_VIEW(data));
  });
  g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme", repaint, view,
                          GConnectFlags{});
  g_signal_connect_object(settings, "notify::gtk-theme-name", repaint, view, GConnectFlags{});
}

// A web view of its own: its settings, content manager and website policies.
GObjectPtr<WebKitWebView> newWebView(WebKitWebContext* webContext,
                                     const core::WindowConfig& record) {
  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), !record.javascriptDisabled);
  if (record.userAgent) webkit_settings_set_user_agent(settings.get(), record.userAgent->c_str());
  applyWebSettings(settings.get());

  // The website policy is the other half of playing media without a user gesture.
  const GObjectPtr<WebKitWebsitePolicies> policies(webkit_website_policies_new_with_policies(
      "autoplay",
      core::kViewSettings.mediaNeedsUserGesture ? WEBKIT_AUTOPLAY_DENY : WEBKIT_AUTOPLAY_ALLOW,
      nullptr));
  return GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW,                                                       //
                   "web-context", webContext,                                                  //
                   "settings", settings.get(),                                                 //
                   "user-content-manager", content.get(), "website-policies", policies.get(),  //
                   nullptr))));
}

}  // namespace

core::Result<GObjectPtr<WebKitWebView>> createWebView(WebKitWebContext* webContext,
                                                      const core::WindowConfig& record,
                                                      const core::AppContext& context,
                                                      WebKitWebView* related) {
  GObjectPtr<WebKitWebView> view =
      related ? GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(
                    g_object_ref_sink(webkit_web_view_new_with_related_view(related))))
              : newWebView(webContext, record);
  // The view's state and its load handler first: everything installed below reads what the
  // handler records at each commit, before any other handler of the view's load events runs.
  ViewState& state = viewState(view.get());
  state.context = &context;
  if (related) {
    // The shared content manager has the bridge, the page scripts and the cookie rules already.
    state.sharesContentManager = true;
    state.cookieRulesInPlace = viewState(related).cookieRulesInPlace;
  } else {
    MIRVOLT_TRY_STEP(
        installBridge(webkit_web_view_get_user_content_manager(view.get()), view.get(), context));
  }
  installWebPolicies(view.get(), context);
  installRecovery(view.get());
  installViewCommands(view.get());
  followHostPageBackground(view.get());
  return view;
}

}  // namespace mirvolt::gtk
