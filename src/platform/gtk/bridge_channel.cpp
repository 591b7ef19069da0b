// The bridge on WebKitGTK. User scripts go into the app-local top-level document of the web view
// at document start (top frame only; the engine's allow list keeps them out of every other
// document, so a page reached by a top-level navigation holds neither the scripts nor the key):
// the main-world bridge, the global API scripts, and the relay in the bridge's own script world.
// The one message handler is registered for that world alone, so neither page code nor any frame
// can post to it. Every decision is the core's (shell/bridge/dispatch.hpp); this file converts the
// message, reports which document sent it, and carries out the outcome.
#include "platform/gtk/bridge_channel.hpp"

#include <map>
#include <optional>
#include <string>

#include "platform/gtk/committed_uri.hpp"
#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "shell/app_origin.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/bridge/key.hpp"
#include "shell/bridge/page_scripts.hpp"

namespace mirvolt::gtk {
namespace {

namespace bridge = shell::bridge;

// The application's appearance: one GtkSettings for the whole application, so every window
// and every web view's prefers-color-scheme follow it. A recorded theme is the application's
// own choice; System hands the application back to the desktop's preference
// (desktop_appearance.cpp weighs the two).
class AppAppearance {
 public:
  void set(bridge::AppTheme theme) {
    switch (theme) {
      case bridge::AppTheme::Dark: setAppearanceOverride(shell::appearance::Override::Dark); break;
      case bridge::AppTheme::Light:
        setAppearanceOverride(shell::appearance::Override::Light);
        break;
      case bridge::AppTheme::System:
        setAppearanceOverride(shell::appearance::Override::None);
        break;
    }
  }

  [[nodiscard]] std::string_view effective(std::optional<bridge::AppTheme> recorded) const {
    gboolean preferDark = FALSE;
    gchar* name = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default())
      g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name",
                   &name, nullptr);
    GCharPtr owned(name);
    return bridge::effectiveTheme(recorded, preferDark, name ? name : "");
  }
};

struct Channel {
  const shell::AppContext* context;
  WebKitWebView* view;
  std::string windowLabel;
  std::map<std::string, bridge::AppTheme, std::less<>> recordedThemes;
};

AppAppearance& appearance() {
  static AppAppearance instance;
  return instance;
}

void reply_with(WebKitScriptMessageReply* reply, JSCValue* message, const std::string* json) {
  JSCContext* ctx = jsc_value_get_context(message);
  GObjectPtr<JSCValue> value(json ? jsc_value_new_string(ctx, json->c_str())
                                  : jsc_value_new_null(ctx));
  webkit_script_message_reply_return_value(reply, value.get());
}

std::string perform(Channel& ch, const bridge::Perform& p) {
  if (const auto* set = std::get_if<bridge::SetAppTheme>(&p.action)) {
    if (set->theme == bridge::AppTheme::System)
      ch.recordedThemes.erase(set->label);
    else
      ch.recordedThemes[set->label] = set->theme;
    // Accepted now; the change itself happens on the loop once this handler has returned.
    auto* theme = new bridge::AppTheme(set->theme);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          appearance().set(*static_cast<bridge::AppTheme*>(d));
          return G_SOURCE_REMOVE;
        },
        theme, [](gpointer d) { delete static_cast<bridge::AppTheme*>(d); });
    return bridge::replyOk(p.id, nullptr);
  }
  const auto& query = std::get<bridge::QueryTheme>(p.action);
  std::optional<bridge::AppTheme> recorded;
  if (auto it = ch.recordedThemes.find(query.label); it != ch.recordedThemes.end())
    recorded = it->second;
  return bridge::replyOk(p.id, std::string(appearance().effective(recorded)));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& ch = *static_cast<Channel*>(data);
  // Only the app-local document holds the relay; anything else is dropped before its text is
  // even copied out of the engine's value.
  if (!shell::isAppLocalUrl(committedUri(ch.view))) {
    reply_with(reply, message, nullptr);
    return TRUE;
  }
  std::string text;
  if (jsc_value_is_string(message)) {
    GCharPtr s(jsc_value_to_string(message));
    if (s) text = s.get();
  }
  const bridge::Session session{bridge::bridgeKey(),
                                &ch.context->permissions.table,
                                ch.windowLabel,
                                ch.windowLabel,
                                {ch.windowLabel}};
  // The only top-level document that can be sending is the one the view last committed.
  const bridge::Outcome outcome = bridge::dispatch(session, text, committedUri(ch.view));

  std::optional<std::string> answer;
  if (const auto* line = std::get_if<bridge::WriteLine>(&outcome)) {
    writeConsoleLine(line->line);
  } else if (const auto* r = std::get_if<bridge::Reply>(&outcome)) {
    answer = r->json;
  } else if (const auto* p = std::get_if<bridge::Perform>(&outcome)) {
    answer = perform(ch, *p);
  }
  reply_with(reply, message, answer ? &*answer : nullptr);
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  static const std::string pattern(shell::kAppLocalPattern);
  const char* const allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               allow, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::optional<std::string> installBridge(WebKitUserContentManager* manager, WebKitWebView* webView,
                                         const shell::AppContext& context) {
  const std::string world(bridge::kScriptWorld);
  const std::string handler(bridge::kHandlerName);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, handler.c_str(), world.c_str()))
    return "the command bridge's message handler could not be registered";

  // The channel lives as long as the handler can fire: it is freed with the signal connection
  // on the content manager, the object that emits it.
  auto* channel = new Channel{&context, webView, context.mainWindow().label, {}};
  trackCommittedUri(webView);
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), channel,
      [](gpointer d, GClosure*) { delete static_cast<Channel*>(d); }, G_CONNECT_DEFAULT);

  // The relay first, so that it usually listens before the main-world part says hello; the
  // two scripts complete the exchange in either order.
  add_script(manager, bridge::relayScript(bridge::bridgeKey()), world.c_str());
  add_script(manager, bridge::mainWorldScript(channel->windowLabel), nullptr);
  if (context.config.app.withGlobalApi)
    for (std::string_view api : context.globalApiScripts)
      add_script(manager, std::string(api), nullptr);
  return std::nullopt;
}

}  // namespace mirvolt::gtk
