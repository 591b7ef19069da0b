// The bridge on WebKitGTK. User scripts go into the app-local top-level document of the web view
// at document start (top frame only; the engine's allow list keeps them out of every other
// document, so a page reached by a top-level navigation holds neither the scripts nor the key):
// the main-world bridge, the global API scripts, and the relay in the bridge's own script world.
// The one message handler is registered for that world alone, so neither page code nor any frame
// can post to it. Every decision is the core's (shell/bridge/dispatch.hpp); this file converts the
// message, reports which document sent it, and carries out the outcome.
#include "platform/gtk/bridge_channel.hpp"

#include <optional>
#include <string>

#include "core/bridge/dispatch.hpp"
#include "core/bridge/key.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/text/app_origin.hpp"
#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

namespace bridge = core::bridge;

struct Channel {
  const core::AppContext* context;
  /// The view the channel was made for; null once it is gone. A page's new windows share its
  /// content manager, and so this handler, and may outlive it.
  WebKitWebView* view;
  std::string windowLabel;
  std::string_view key;
};

void replyWith(WebKitScriptMessageReply* reply, JSCValue* message, const std::string* json) {
  JSCContext* ctx = jsc_value_get_context(message);
  GObjectPtr<JSCValue> value(json ? jsc_value_new_string(ctx, json->c_str())
                                  : jsc_value_new_null(ctx));
  webkit_script_message_reply_return_value(reply, value.get());
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto& ch = *static_cast<Channel*>(data);
  // Only the app-local document holds the relay; anything else is dropped before its text is
  // even copied out of the engine's value.
  if (!ch.view || !hostPageOnTop(ch.view)) {
    replyWith(reply, message, nullptr);
    return TRUE;
  }
  std::string text;
  if (jsc_value_is_string(message)) {
    GCharPtr s(jsc_value_to_string(message));
    if (s) text = s.get();
  }
  const bridge::Session session{ch.key};
  // The only top-level document that can be sending is the one the view last committed.
  const bridge::Outcome outcome = bridge::dispatch(session, text, viewState(ch.view).committedUri);

  std::optional<std::string> answer;
  if (const auto* line = std::get_if<bridge::WriteLine>(&outcome)) {
    writeConsoleLine(line->line);
  } else if (const auto* r = std::get_if<bridge::Reply>(&outcome)) {
    answer = r->json;
  }
  replyWith(reply, message, answer ? &*answer : nullptr);
  return TRUE;
}

void addScript(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  static const std::string pattern(core::kAppLocalPattern);
  const char* const allow[] = {pattern.c_str(), nullptr};
  const UserScriptPtr script(
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               allow, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

core::Result<void> installBridge(WebKitUserContentManager* manager, WebKitWebView* webView,
                                 const core::AppContext& context) {
  MIRVOLT_TRY(const std::string_view key, bridge::bridgeKey());
  const std::string world(core::protocol::kBridgeWorld);
  const std::string handler(core::protocol::kBridgeHandler);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, handler.c_str(), world.c_str()))
    return core::Error{"the command bridge's message handler could not be registered"};

  // The channel lives as long as the handler can fire: it is freed with the signal connection
  // on the content manager, the object that emits it.
  auto* channel = new Channel{&context, webView, context.mainWindow().label, key};
  // The view goes before its content manager, which frees the channel.
  g_object_add_weak_pointer(G_OBJECT(webView), reinterpret_cast<gpointer*>(&channel->view));
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(onMessage), channel,
      [](gpointer d, GClosure*) { delete static_cast<Channel*>(d); }, G_CONNECT_DEFAULT);

  // The relay first, so that it usually listens before the main-world part says hello; the
  // two scripts complete the exchange in either order.
  addScript(manager, bridge::relayScript(key), world.c_str());
  addScript(manager, bridge::mainWorldScript(channel->windowLabel), nullptr);
  if (context.config.app.withGlobalApi)
    for (std::string_view api : context.globalApiScripts)
      addScript(manager, std::string(api), nullptr);
  return {};
}

}  // namespace mirvolt::gtk
