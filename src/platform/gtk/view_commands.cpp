// Puts back, forward, reload and home within reach of keys, mouse buttons and the context menu.
// installViewCommands adds the page scripts and connects two signal handlers on the view. A button
// press or a chosen menu item ends in performViewCommand, while a key press goes another way: the
// script posts it to onViewKey and gets back only a command name. What the handlers need to know
// about the view, such as its committed address, comes from viewState. The log domain is defined
// ahead of the includes because GLib's headers supply a default where none is set.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/view_commands.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/text/app_origin.hpp"
#include "core/web_view/context_menu.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

using core::view::ViewCommand;

// Held as a std::string because the WebKit calls below take a null-terminated name.
const std::string kViewWorld(core::protocol::kViewWorld);

// `world`: the view world, or nullptr for the page's own.
void addViewScript(WebKitUserContentManager* manager, std::string_view script,
                   WebKitUserContentInjectedFrames frames, const char* world = kViewWorld.c_str()) {
  const std::string source = core::scripts::viewScript(script);
  // Injection at document start puts the script in place before the page's own scripts run, so its
  // listeners are registered first.
  const UserScriptPtr userScript(
      world
          ? webkit_user_script_new_for_world(source.c_str(), frames,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source.c_str(), frames,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  // The manager takes its own reference, so the one held here can go at the end of the scope.
  webkit_user_content_manager_add_script(manager, userScript.get());
}

// --- keys ----------------------------------------------------------------------------------

// The view script's question about a key press the page left alone (view_keys.js): the core's
// table answers with the command's name, which the script carries out in the document the key
// went to; null for every other key.
gboolean onViewKey(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer) {
  std::optional<ViewCommand> command;
  // A message that is not a string leaves `command` empty and so gets the same null answer as a
  // key without a command.
  if (jsc_value_is_string(message)) {
    const GCharPtr text(jsc_value_to_string(message));
    if (text) command = core::view::viewKeyMessageCommand(text.get());
  }
  JSCContext* context = jsc_value_get_context(message);
  // The answer has to be made in the message's own JavaScript context. The temporary std::string
  // lives until the end of the full expression, long enough for the call to read it.
  const GObjectPtr<JSCValue> answer(
      command
          ? jsc_value_new_string(context, std::string(core::view::commandName(*command)).c_str())
          : jsc_value_new_null(context));
  // Each path replies before returning, with null where there is no command, so the script is
  // never left waiting. TRUE marks the message as handled.
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

// Reads sharesContentManager, so createWebView has to set that flag before this runs; otherwise a
// related view would add each script to the shared manager a second time.
void addViewScripts(WebKitWebView* view) {
  // A view that shares another's content manager has the scripts through it, once.
  if (viewState(view).sharesContentManager) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // For the view world alone: no page script, in any frame, can post to it.
  const std::string handler(core::protocol::kViewKeyHandler);
  if (webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, handler.c_str(), kViewWorld.c_str())) {
    // The signal detail after "::" limits onViewKey to messages posted under this handler's name.
    const std::string signal = "script-message-with-reply-received::" + handler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(onViewKey), nullptr);
  } else {
    // A failed registration is only logged: the scripts below are added all the same, since the
    // focus scripts are separate from the key handler.
    g_warning("the view shortcuts' message handler could not be registered");
  }
  addViewScript(manager, core::scripts::kViewHost, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  // In all frames, because a key press is delivered to the document that has the focus, which may
  // be in a subframe.
  addViewScript(manager, core::scripts::kViewKeys, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  // Both act only in the document of the dashboard frame; frame_focus.js after view_keys.js,
  // whose listener must have every key before frame_focus.js can stop it.
  addViewScript(manager, core::scripts::kFrameFocus, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  // The one script here in the page's own world: from the view world it could not see or replace
  // the JavaScript objects that the page's code uses.
  addViewScript(manager, core::scripts::kFocusRequests, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                nullptr);
}

void reload(WebKitWebView* view) {
  // Judged by the committed address, so a navigation that has merely started does not change what
  // is reloaded.
  switch (core::view::reloadTarget(viewState(view).committedUri)) {
    case core::view::ReloadTarget::DashboardFrame: {
      const std::string script(core::scripts::kReloadFrame);
      // Length -1 means the script is null-terminated. Without a callback the call is fire and
      // forget: an error in the script is not reported here.
      webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kViewWorld.c_str(), nullptr,
                                          nullptr, nullptr, nullptr);
      break;
    }
    case core::view::ReloadTarget::TopLevel: webkit_web_view_reload(view); break;
  }
}

// --- mouse buttons -------------------------------------------------------------------------

// WebKitGTK reports no unhandled mouse events back, so the page cannot be asked first: the back
// and forward buttons act on their press, which the page then does not see.
gboolean onButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // GDK adds a GDK_2BUTTON_PRESS event to the second press of a double click. Without this test,
  // two quick presses of the back button would act three times instead of twice.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (const auto command = core::view::mouseButtonCommand(event->button)) {
    performViewCommand(WEBKIT_WEB_VIEW(widget), *command);
    // TRUE ends the signal here; FALSE below hands other buttons on to the web view, so ordinary
    // clicks still reach the page.
    return TRUE;
  }
  return FALSE;
}

// --- context menu --------------------------------------------------------------------------

core::context_menu::StockItem stockItem(WebKitContextMenuAction action) {
  using S = core::context_menu::StockItem;
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: return S::OpenLink;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW: return S::OpenLinkInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK: return S::DownloadLinkToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return S::CopyLinkToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW: return S::OpenImageInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return S::DownloadImageToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return S::CopyImageToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD: return S::CopyImageUrlToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW: return S::OpenFrameInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW: return S::OpenVideoInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW: return S::OpenAudioInNewWindow;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK: return S::DownloadVideoToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK: return S::DownloadAudioToDisk;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
      return S::CopyVideoLinkToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return S::CopyAudioLinkToClipboard;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: return S::InspectElement;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return S::GoBack;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return S::GoForward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return S::Stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return S::Reload;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return S::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return S::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return S::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return S::PasteAsPlainText;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return S::Delete;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return S::SelectAll;
    // Entries the core does not tell apart share one value, so these five are kept or dropped
    // together, as are the six media controls below.
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return S::Spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE: return S::MediaControl;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS: return S::InputMethods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE: return S::Unicode;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI: return S::InsertEmoji;
    // Separators, which carry no action, custom items and any action not listed above come out as
    // Other.
    default: return S::Other;
  }
}

// Drops the items the core drops, from submenus too, and then separators left at either end or
// doubled.
void filterMenu(WebKitContextMenu* menu) {
  // Runs backwards because a removal shifts the items after it. The test comes before the
  // decrement, so three items are visited as 2, 1, 0 and an empty menu not at all, without the
  // unsigned index wrapping.
  for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    if (WebKitContextMenu* sub = webkit_context_menu_item_get_submenu(item)) filterMenu(sub);
    if (!core::context_menu::keepItem(stockItem(webkit_context_menu_item_get_stock_action(item))))
      webkit_context_menu_remove(menu, item);
  }
  // Read only after the removals, which can bring separators together: link, separator, image,
  // separator, cut without the image gives false, true, true, false.
  std::vector<bool> separators;
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i)
    separators.push_back(
        webkit_context_menu_item_is_separator(webkit_context_menu_get_item_at_position(menu, i)));
  const std::vector<bool> kept = core::context_menu::keptAfterTidying(separators);
  // `kept` is indexed by the positions before tidying, so removal again goes from the end to keep
  // the lower indexes valid.
  for (guint i = static_cast<guint>(kept.size()); i-- > 0;)
    if (!kept[i])
      webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, i));
}

// What a menu action needs once it is activated, after onContextMenu has returned. It is on the
// heap, one per action, and takes no reference to the view.
struct ActionTarget {
  WebKitWebView* view;
  ViewCommand command;
};

// A context-menu action that carries out one of the view's commands.
GObjectPtr<GSimpleAction> viewAction(WebKitWebView* view, const char* name, ViewCommand command) {
  GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
  // The closure's destroy function deletes the target when the handler goes away with its action.
  // The unary plus turns the lambda into the plain function pointer that G_CALLBACK can cast.
  g_signal_connect_data(
      action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        const auto* target = static_cast<ActionTarget*>(data);
        performViewCommand(target->view, target->command);
      }),
      new ActionTarget{view, command},
      [](gpointer data, GClosure*) { delete static_cast<ActionTarget*>(data); }, GConnectFlags{});
  return action;
}

// Names an item for the debug log: "-" for a separator, the action's name for a custom item,
// otherwise the enum's short name, such as "go-back".
std::string itemLabel(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return "-";
  GAction* action = webkit_context_menu_item_get_gaction(item);
  const char* name = action ? g_action_get_name(action) : nullptr;
  const auto stock = webkit_context_menu_item_get_stock_action(item);
  if (stock == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM && name) return name;
  // The class reference is held while `value` is read, since that points into the class; the
  // returned string is a copy.
  const Owned<GEnumClass, g_type_class_unref> type(
      static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION)));
  const GEnumValue* value = g_enum_get_value(type.get(), stock);
  return value ? value->value_nick : "?";
}

gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult*,
                       gpointer) {
  // Filtering comes first: viewItems answers with positions in the list it is given, which must
  // match the menu as it then stands.
  filterMenu(menu);
  std::vector<core::context_menu::StockItem> left;
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i)
    left.push_back(stockItem(webkit_context_menu_item_get_stock_action(
        webkit_context_menu_get_item_at_position(menu, i))));
  const auto ours = core::context_menu::viewItems(left, viewState(view).committedUri);
  if (ours.reloadAt) {
    const auto at = static_cast<guint>(*ours.reloadAt);
    // The stock item would reload the top-level document; this one goes through reload(), which
    // may reload just the dashboard frame.
    const auto action = viewAction(view, "reload", ViewCommand::Reload);
    // Removing and then inserting at the same index leaves the neighbours where they were. The
    // menu item keeps its own reference to the action.
    webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, at));
    webkit_context_menu_insert(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), "_Reload", nullptr),
        static_cast<gint>(at));
  }
  if (ours.backToDashboard) {
    if (ours.separatorBeforeBack)
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    const auto action = viewAction(view, "back-to-dashboard", ViewCommand::Home);
    const std::string label(core::context_menu::kBackToDashboard);
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         G_ACTION(action.get()), label.c_str(), nullptr));
  }
  std::string items;
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i)
    items += (i ? ", " : "") + itemLabel(webkit_context_menu_get_item_at_position(menu, i));
  g_debug("context menu: %s", items.c_str());
  // FALSE lets WebKit show the menu as changed here; TRUE would suppress it.
  return FALSE;
}

}  // namespace

void performViewCommand(WebKitWebView* view, ViewCommand command) {
  g_debug("view command %s (back %d, forward %d)",
          std::string(core::view::commandName(command)).c_str(), webkit_web_view_can_go_back(view),
          webkit_web_view_can_go_forward(view));
  // No default case, so a compiler with switch warnings on points here when a command is added.
  switch (command) {
    case ViewCommand::Back: webkit_web_view_go_back(view); break;
    case ViewCommand::Forward: webkit_web_view_go_forward(view); break;
    case ViewCommand::Reload: reload(view); break;
    // Home is a new load of the root address, not a step back through the history.
    case ViewCommand::Home:
      webkit_web_view_load_uri(view, std::string(core::kAppRootUrl).c_str());
      break;
  }
}

// A second call would connect both handlers again and, on a view with its own content manager, add
// the scripts twice.
void installViewCommands(WebKitWebView* view) {
  addViewScripts(view);
  g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
}

}  // namespace mirvolt::gtk
