// Keyboard routing of the main window. GTK's own order is accelerators first, then the focus
// widget, which would let the menu's shortcuts steal keys from the page (a web terminal's
// Ctrl+W, Ctrl+H and Ctrl+M, a page that handles Ctrl+Z or Ctrl+A itself). Instead the window's
// key presses go
//   1. for the menu-first shortcuts (Quit and Toggle Full Screen, by the core's routing): to the
//      menu first, so no page can hold back a quit;
//   2. for every other key: to the focus widget (the web view) first. WebKitGTK handles keys
//      asynchronously: the web view takes the key at once, hands it to the page, and when the
//      page did not handle it (no text field took it, no preventDefault) WebKit dispatches the
//      same event to the window again, marked so that the web view lets it pass; on that second
//      pass the focus widget declines and the menu's accelerator acts. So Ctrl+C in a text field
//      of the dashboard frame is the page's own copy, and a shortcut the page handles itself is
//      not acted on twice.
// The handler always answers that it handled the key, since GTK's default handler would
// otherwise offer the key to the web view a second time and start the round again.
//
// The web view's own shortcuts (history, reload, home) are no accelerators: the view script
// asks the core about them where the key went (view_commands.cpp). Only while a document other
// than the host page is on top, the way home and reload are Mirvolt's before the page's (the
// core's shellFirstViewShortcut): the router carries them out before the web view sees the key,
// so a page that cancels every key cannot keep the window.
#include "platform/gtk/key_router.hpp"

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/view_commands.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {

// The shortcuts the menu sees before the page; kept in the web view's state (view_state.hpp).
struct KeyRoute {
  WebKitWebView* view;  // the window's web view, which owns this route
  std::vector<GtkShortcut> menuFirst;
};

void PartDeleter::operator()(KeyRoute* part) const { delete part; }

namespace {

bool isMenuFirst(const KeyRoute& route, const GdkEventKey* event) {
  const guint key = gdk_keyval_to_lower(event->keyval);
  const auto mods =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  for (const GtkShortcut& sc : route.menuFirst)
    if (sc.key == key && sc.mods == mods) return true;
  return false;
}

// The key that opens the menu bar from the keyboard (F10 by default).
bool isMenuBarKey(GtkWidget* widget, const GdkEventKey* event) {
  gchar* text = nullptr;
  g_object_get(gtk_widget_get_settings(widget), "gtk-menu-bar-accel", &text, nullptr);
  const GCharPtr accel(text);
  if (!accel || !*accel) return false;
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accel.get(), &key, &mods);
  const guint mask = gtk_accelerator_get_default_mod_mask();
  return key != 0 && event->keyval == key && (event->state & mask) == (mods & mask);
}

// The key as a page would see it: the DOM key value of the keys the view shortcuts name (a
// character, or GDK's name, which is the DOM's for Home and the function keys; the keypad's Home
// is Home) and the four modifiers.
std::optional<core::view::ViewCommand> shellFirstCommand(const KeyRoute& route,
                                                         const GdkEventKey* event) {
  const guint32 c = gdk_keyval_to_unicode(event->keyval);
  std::string key;
  if (c > 0x20 && c != 0x7f) {
    char utf8[8] = {};
    g_unichar_to_utf8(c, utf8);
    key = utf8;
  } else if (const char* name = gdk_keyval_name(event->keyval)) {
    key = name;
    if (key.starts_with("KP_")) key.erase(0, 3);
  }
  const core::view::PageKey pageKey{.key = key,
                                    .control = (event->state & GDK_CONTROL_MASK) != 0,
                                    .alt = (event->state & GDK_MOD1_MASK) != 0,
                                    .shift = (event->state & GDK_SHIFT_MASK) != 0,
                                    .meta = (event->state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0};
  return core::view::shellFirstViewShortcut(pageKey, viewState(route.view).onTop.document);
}

// The routing described at the top of this file.
gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  const auto* route = static_cast<KeyRoute*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  if (isMenuFirst(*route, event) && gtk_window_activate_key(window, event)) return TRUE;
  if (const auto command = shellFirstCommand(*route, event)) {
    performViewCommand(route->view, *command);
    return TRUE;
  }
  // The menu bar's own handler on this window opens it; GTK's default handling follows if not.
  if (isMenuBarKey(widget, event)) return FALSE;
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  // What GTK's default handler does last: the window's own key bindings (focus moves).
  gtk_bindings_activate_event(G_OBJECT(widget), event);
  return TRUE;
}

}  // namespace

std::optional<GtkShortcut> gtkShortcut(const core::menu::DesktopAccelerator& accelerator) {
  const guint key = gdk_keyval_from_name(accelerator.key.c_str());
  if (key == GDK_KEY_VoidSymbol || key == 0) return std::nullopt;
  return GtkShortcut{key,
                     static_cast<GdkModifierType>((accelerator.control ? GDK_CONTROL_MASK : 0) |
                                                  (accelerator.alt ? GDK_MOD1_MASK : 0) |
                                                  (accelerator.shift ? GDK_SHIFT_MASK : 0))};
}

core::Result<void> installKeyRouter(GtkWindow* window, WebKitWebView* view) {
  auto route = std::make_unique<KeyRoute>();
  route->view = view;
  for (const core::menu::DesktopAccelerator& a : core::menu::menuFirstAccelerators()) {
    const auto shortcut = gtkShortcut(a);
    if (!shortcut) return core::Error{"no key named \"" + a.key + "\" for a menu shortcut"};
    route->menuFirst.push_back(*shortcut);
  }
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), route.get());
  viewState(view).keyRoute.reset(route.release());
  return {};
}

}  // namespace mirvolt::gtk
