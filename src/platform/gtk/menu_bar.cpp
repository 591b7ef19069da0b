// The default application menu on GTK: the core's model (core/menus/menu_model.hpp) rendered as a
// GtkMenuBar above the web view, its shortcuts in one GtkAccelGroup on the window, and its
// actions carried out on the window, the web view and the application.
//
// The keys reach the page and the menu in the order key_router.cpp sets; this file only builds
// the menu and carries out its actions.
//
// Failure path: the main window, and with it the menu, is made in the set-up step inside the
// running loop (the activate handler); a menu that cannot be built fails createMainWindow, which
// the set-up step reports as "Failed to setup app: ..." and stops the loop with status 101.
#include "platform/gtk/menu_bar.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/menus/menu_model.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/icon.hpp"
#include "platform/gtk/key_router.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

using core::menu::Action;
using core::menu::MenuId;

// The desktop fills none of the menus the macOS system fills (window, help, services).
constexpr core::menu::Platform kDesktop{};

}  // namespace

// Everything the menu's actions act on; kept in the web view's state (view_state.hpp).
struct MenuState {
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* webView = nullptr;
  core::menu::AboutRecord about;
  GtkWidget* aboutDialog = nullptr;
};

void PartDeleter::operator()(MenuState* part) const { delete part; }

namespace {

struct ItemData {
  MenuState* state;
  Action action;
};

// The standard About dialog with the About record's given fields only. Where the record has no
// icon the window icon stands in, as a macOS panel falls back to the application's icon.
void showAbout(MenuState& s) {
  if (s.aboutDialog) {
    gtk_window_present(GTK_WINDOW(s.aboutDialog));
    return;
  }
  const core::menu::AboutRecord& r = s.about;
  GtkWidget* dialog = gtk_about_dialog_new();
  GtkAboutDialog* about = GTK_ABOUT_DIALOG(dialog);
  if (r.name) gtk_about_dialog_set_program_name(about, r.name->c_str());
  if (r.version) gtk_about_dialog_set_version(about, r.version->c_str());
  if (r.copyright) gtk_about_dialog_set_copyright(about, r.copyright->c_str());
  if (r.comments) gtk_about_dialog_set_comments(about, r.comments->c_str());
  if (r.license) gtk_about_dialog_set_license(about, r.license->c_str());
  if (r.website) gtk_about_dialog_set_website(about, r.website->c_str());
  if (r.websiteLabel) gtk_about_dialog_set_website_label(about, r.websiteLabel->c_str());
  if (r.authors) {
    std::vector<const char*> names;
    for (const std::string& a : *r.authors) names.push_back(a.c_str());
    names.push_back(nullptr);
    gtk_about_dialog_set_authors(about, names.data());
  }
  if (r.icon) {
    if (const auto logo = pixbufFromIcon(*r.icon)) gtk_about_dialog_set_logo(about, logo.get());
  } else if (GdkPixbuf* logo = gtk_window_get_icon(s.window)) {
    gtk_about_dialog_set_logo(about, logo);
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), s.window);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<MenuState*>(data)->aboutDialog = nullptr;
                   }),
                   &s);
  s.aboutDialog = dialog;
  gtk_window_present(GTK_WINDOW(dialog));
}

bool windowStateHas(GtkWindow* window, GdkWindowState flag) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & flag) != 0;
}

void edit(MenuState& s, const char* command) {
  // The command acts on the focused frame of the page, the dashboard's frame included.
  webkit_web_view_execute_editing_command(s.webView, command);
}

void perform(MenuState& s, Action action) {
  switch (action) {
    case Action::About: showAbout(s); break;
    case Action::Hide:
    case Action::Minimize: gtk_window_iconify(s.window); break;
    case Action::HideOthers:
      // The desktop has no "hide the other applications"; the item does nothing.
      break;
    case Action::Quit:
      // The application's quit action, which the quit handshake takes over (quit_handshake.cpp):
      // the loop ends once the dashboard's last storage changes are saved; g_application_run
      // then returns 0.
      g_action_group_activate_action(G_ACTION_GROUP(s.app), "quit", nullptr);
      break;
    case Action::CloseWindow: {
      // The key window; closing the last one ends the application with 0.
      GtkWindow* key = gtk_application_get_active_window(s.app);
      gtk_window_close(key ? key : s.window);
      break;
    }
    case Action::Undo: edit(s, WEBKIT_EDITING_COMMAND_UNDO); break;
    case Action::Redo: edit(s, WEBKIT_EDITING_COMMAND_REDO); break;
    case Action::Cut: edit(s, WEBKIT_EDITING_COMMAND_CUT); break;
    case Action::Copy: edit(s, WEBKIT_EDITING_COMMAND_COPY); break;
    case Action::Paste: edit(s, WEBKIT_EDITING_COMMAND_PASTE); break;
    case Action::SelectAll: edit(s, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case Action::ToggleFullScreen:
      if (windowStateHas(s.window, GDK_WINDOW_STATE_FULLSCREEN))
        gtk_window_unfullscreen(s.window);
      else
        gtk_window_fullscreen(s.window);
      break;
    case Action::Zoom:
      if (gtk_window_is_maximized(s.window))
        gtk_window_unmaximize(s.window);
      else
        gtk_window_maximize(s.window);
      break;
    case Action::None: break;
  }
}

void onItemActivate(GtkMenuItem*, gpointer data) {
  const auto* item = static_cast<ItemData*>(data);
  perform(*item->state, item->action);
}

// Creates the widgets of one menu. The GtkMenu is held by a reference of ours until the bar
// attaches it.
struct Builder {
  MenuState* state;
  GtkAccelGroup* accel;
  std::map<MenuId, GtkWidget*> menus;

  ~Builder() {
    for (auto& [id, menu] : menus) {
      if (!gtk_menu_get_attach_widget(GTK_MENU(menu))) gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
  }

  core::Result<void> addItem(GtkWidget* menu, const core::menu::MenuItem& item) {
    using core::menu::ItemKind;
    if (item.kind == ItemKind::Separator) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      return {};
    }
    GtkWidget* widget =
        gtk_menu_item_new_with_mnemonic(core::menu::underscoreMnemonic(item.text).c_str());
    gtk_widget_set_sensitive(widget, core::menu::shownEnabled(item, kDesktop));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    if (item.kind == ItemKind::Submenu) {
      // The services menu: an empty submenu; the desktop has no services to fill it with.
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), gtk_menu_new());
      return {};
    }
    if (const auto accelKey = core::menu::desktopAccelerator(item)) {
      const auto shortcut = gtkShortcut(*accelKey);
      if (!shortcut)
        return core::Error{"no key named \"" + accelKey->key + "\" for \"" + item.text + "\""};
      gtk_widget_add_accelerator(widget, "activate", accel, shortcut->key, shortcut->mods,
                                 GTK_ACCEL_VISIBLE);
    }
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(onItemActivate), new ItemData{state, item.action},
        [](gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }, GConnectFlags{});
    return {};
  }

  core::Result<void> menu(const core::menu::Menu& m) {
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    menus[m.id] = menu;
    gtk_menu_set_accel_group(GTK_MENU(menu), accel);
    for (const core::menu::MenuItem& item : m.items)
      if (auto added = addItem(menu, item); !added) return added;
    return {};
  }

  GtkWidget* bar(const core::menu::MenuBar& b) {
    GtkWidget* bar = gtk_menu_bar_new();
    for (const core::menu::Menu& m : b.menus) {
      GtkWidget* title =
          gtk_menu_item_new_with_mnemonic(core::menu::underscoreMnemonic(m.title).c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menus.at(m.id));
      // An empty menu (Help) is shown disabled rather than opening an empty box.
      gtk_widget_set_sensitive(title, core::menu::shownEnabled(m, kDesktop));
      gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    return bar;
  }
};

}  // namespace

core::Result<GtkWidget*> buildMenuBar(GtkApplication* app, GtkWindow* window,
                                      WebKitWebView* webView, const core::AppContext& context) {
  auto state = std::make_unique<MenuState>();
  state->app = app;
  state->window = window;
  state->webView = webView;
  state->about = core::menu::aboutRecord(context);

  const GObjectPtr<GtkAccelGroup> accel(gtk_accel_group_new());
  GtkWidget* bar = nullptr;
  {
    Builder builder{state.get(), accel.get(), {}};
    // The name the desktop reports for the running application (g_set_application_name, or
    // the program name); none is an empty name.
    const char* reported = g_get_application_name();
    MIRVOLT_TRY_STEP(core::menu::buildDefaultMenu(
        context.config.productName, reported ? reported : "",
        {.menu = [&](const core::menu::Menu& m) { return builder.menu(m); },
         .bar = [&](const core::menu::MenuBar& b) -> core::Result<void> {
           bar = builder.bar(b);
           return {};
         }}));
  }

  // The Quit item's action is also the application's "quit" action, which a desktop's dock or
  // task list calls (org.gtk.Actions on the session bus) to quit an application whose window is
  // minimised and so has no keyboard focus: the dock quit of a macOS application.
  if (!g_action_map_lookup_action(G_ACTION_MAP(app), "quit")) {
    const GObjectPtr<GSimpleAction> quit(g_simple_action_new("quit", nullptr));
    g_signal_connect(quit.get(), "activate",
                     G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                       g_application_quit(G_APPLICATION(data));
                     }),
                     app);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quit.get()));
  }
  gtk_window_add_accel_group(window, accel.get());
  viewState(webView).menu.reset(state.release());
  return bar;
}

}  // namespace mirvolt::gtk
