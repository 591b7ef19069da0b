#include "platform/gtk/web_view.hpp"

#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/recovery.hpp"
#include "platform/gtk/web_policies.hpp"

namespace mirvolt::gtk {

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
  return view;
}

}  // namespace mirvolt::gtk
