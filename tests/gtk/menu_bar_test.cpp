// The real menu bar widget on a real display: what a user sees in it (titles, underlined
// mnemonics, shortcut texts, order, submenus), the shortcuts on the window, and the About dialog.
#include "platform/gtk/menu_bar.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/generate_context.hpp"

namespace mirvolt::gtk {
namespace {

// Builds the real menu bar in a real window for each test, then reads the widgets back and
// compares them with written-out expectations. One helper flattens a menu entry into a plain value
// that can be compared and printed, and the tests that choose an entry first look it up by its
// visible texts. The fixture holds the window, web view, bar and context that the tests share. Its
// order matters: the bar is built against the window, packed above the view, and shown before a
// test looks at it.
std::vector<GtkWidget*> children(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  // Only the list cells are handed over by GTK. The widgets still belong to the container, so the
  // returned pointers are good only while it keeps them.
  g_list_free(list);
  return out;
}

// What one entry of a menu shows.
struct Shown {
  std::string text;       ///< the visible text
  std::string label;      ///< the label as set, underscore before the mnemonic
  std::string mnemonic;   ///< the underlined letter, "" for none
  std::string accel;      ///< the shortcut text shown at the right, "" for none
  int submenuItems = -1;  ///< number of items of the carried submenu, -1 for none
  bool enabled = true;    ///< sensitive: an empty menu is shown disabled, not as an empty box
  // Compares all six fields, so a row that leaves out the last ones still checks them: it demands
  // no submenu (-1) and an enabled entry.
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Lets a failed comparison print both values in nearly the form of the expectation table, for
// example {"File", "File", "", "", 1}. The enabled state is printed only when it is off.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{\"" << s.text << "\", \"" << s.label << "\", \"" << s.mnemonic << "\", \""
            << s.accel << "\", " << s.submenuItems << (s.enabled ? "" : ", disabled") << "}";
}

const Shown kSeparator{"-", "", "", "", -1};

Shown shown(GtkWidget* item) {
  // A separator has no accel label to read, so it must be answered before the child is looked at.
  if (GTK_IS_SEPARATOR_MENU_ITEM(item)) return kSeparator;
  Shown s;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  EXPECT_TRUE(GTK_IS_ACCEL_LABEL(child));
  GtkLabel* label = GTK_LABEL(child);
  // The text has the marker resolved and the label keeps it: "C_lose Window" as set reads "Close
  // Window" here.
  s.text = gtk_label_get_text(label);
  s.label = gtk_label_get_label(label);
  EXPECT_TRUE(gtk_label_get_use_underline(label)) << s.text;
  const guint mnemonic = gtk_label_get_mnemonic_keyval(label);
  // GTK reports the mnemonic in lower case, so "_Copy" gives "c". The void symbol means no
  // mnemonic and has to be kept out, because it has a key name of its own.
  if (mnemonic != GDK_KEY_VoidSymbol) s.mnemonic = gdk_keyval_name(mnemonic);
  // The shortcut the accel label shows: the visible accelerator of the item's accel closure.
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* l = closures; l; l = l->next) {
    auto* closure = static_cast<GClosure*>(l->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    // The group is searched for the entry whose closure is this very one, which is passed through
    // as the data pointer. The key found belongs to the group and is not freed, unlike the label
    // text made from it below.
    const GtkAccelKey* key = gtk_accel_group_find(
        group, [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; },
        closure);
    if (key && (key->accel_flags & GTK_ACCEL_VISIBLE)) {
      gchar* text = gtk_accelerator_get_label(key->accel_key, key->accel_mods);
      // Appending rather than assigning makes a second visible shortcut on one item show up as a
      // longer text, and so as a mismatch.
      s.accel += text;
      g_free(text);
    }
  }
  g_list_free(closures);
  // ...and that the label makes room for it when it is measured for showing.
  int width = 0;
  // The accel label works out its shortcut width while being measured, so this call has to come
  // before the width is read. The measured value itself is not used.
  gtk_widget_get_preferred_width(child, &width, nullptr);
  EXPECT_EQ(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(child)) > 0, !s.accel.empty())
      << s.text;
  // An empty submenu gives 0 and no submenu leaves -1. Separators count too: the "Mirvolt" menu
  // has 8 children, five entries and three separators.
  if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
    s.submenuItems = static_cast<int>(children(sub).size());
  s.enabled = gtk_widget_get_sensitive(item);
  return s;
}

class MenuBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Unlike gtk_init, the checking form returns false without a display instead of ending the
    // process, so the message can be shown.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display (run through run-with-xvfb.sh)";
    // What the backend does before it builds anything: the name the desktop reports.
    g_set_application_name("Mirvolt");
  }

  // Runs before each test. The window is created before the step that can fail, so TearDown has
  // one to destroy even when the bar could not be built.
  void SetUp() override {
    app_ = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    const core::Icon& icon = context_.defaultWindowIcon;
    // The pixbuf does not copy the pixels and, with no destroy function, does not free them. They
    // are reached through context_, a member that outlives the window destroyed in TearDown. Rows
    // are width * 4 bytes, one byte each for red, green, blue and alpha.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
    gtk_window_set_icon(window_, pixbuf);
    // The window took its own reference to the icon, so the one from creation is given up here.
    g_object_unref(pixbuf);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    auto bar = buildMenuBar(app_, window_, view_, context_);
    ASSERT_TRUE(bar.ok()) << bar.error();
    bar_ = bar.value();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), bar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  void TearDown() override {
    // GTK itself owns a toplevel window, so it is destroyed rather than unreferenced, and the box,
    // bar and view go with it.
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(app_);
  }

  // Finds an entry by the texts a user reads, without the underscore. A miss is reported as a
  // non-fatal failure and returns null, so callers assert the result before activating it.
  GtkWidget* item(const std::string& menu, const std::string& text) {
    for (GtkWidget* title : children(bar_)) {
      if (shown(title).text != menu) continue;
      for (GtkWidget* i : children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title))))
        if (!GTK_IS_SEPARATOR_MENU_ITEM(i) && shown(i).text == text) return i;
    }
    ADD_FAILURE() << "no item " << menu << " > " << text;
    return nullptr;
  }

  // Looks through all toplevel windows of the process, not just those of this fixture, so a dialog
  // left open elsewhere would be counted as well.
  static std::vector<GtkAboutDialog*> aboutDialogs() {
    std::vector<GtkAboutDialog*> out;
    GList* list = gtk_window_list_toplevels();
    for (GList* l = list; l; l = l->next)
      if (GTK_IS_ABOUT_DIALOG(l->data)) out.push_back(GTK_ABOUT_DIALOG(l->data));
    g_list_free(list);
    return out;
  }

  core::AppContext context_ = app::generateContext().value();
  GtkApplication* app_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* bar_ = nullptr;
};

TEST_F(MenuBarTest, ShowsTheSixMenusWithTheirItemsMnemonicsAndShortcuts) {
  struct MenuShown {
    Shown title;
    std::vector<Shown> items;
  };
  const std::vector<MenuShown> expected = {
      {{"Mirvolt", "Mirvolt", "", "", 8},
       {{"About Mirvolt", "About Mirvolt", "", ""},
        kSeparator,
        {"Services", "Services", "", "", 0, false},
        kSeparator,
        {"Hide Mirvolt", "Hide Mirvolt", "", "Ctrl+H"},
        {"Hide Others", "Hide Others", "", "Ctrl+Alt+H"},
        kSeparator,
        {"Quit Mirvolt", "Quit Mirvolt", "", "Ctrl+Q"}}},
      {{"File", "File", "", "", 1}, {{"Close Window", "C_lose Window", "l", "Ctrl+W"}}},
      {{"Edit", "Edit", "", "", 7},
       {{"Undo", "Undo", "", "Ctrl+Z"},
        {"Redo", "Redo", "", "Shift+Ctrl+Z"},
        kSeparator,
        {"Cut", "Cu_t", "t", "Ctrl+X"},
        {"Copy", "_Copy", "c", "Ctrl+C"},
        {"Paste", "_Paste", "p", "Ctrl+V"},
        {"Select All", "Select _All", "a", "Ctrl+A"}}},
      {{"View", "View", "", "", 1}, {{"Toggle Full Screen", "Toggle Full Screen", "", "F11"}}},
      {{"Window", "Window", "", "", 4},
       {{"Minimize", "_Minimize", "m", "Ctrl+M"},
        {"Zoom", "Zoom", "", ""},
        kSeparator,
        {"Close Window", "C_lose Window", "l", "Ctrl+W"}}},
      {{"Help", "Help", "", "", 0, false}, {}},
  };

  const std::vector<GtkWidget*> titles = children(bar_);
  // Must stop the test on a mismatch, since the loop indexes the expected menus by the position of
  // the real ones.
  ASSERT_EQ(titles.size(), expected.size());
  for (std::size_t m = 0; m < titles.size(); ++m) {
    EXPECT_EQ(shown(titles[m]), expected[m].title);
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(titles[m]));
    ASSERT_NE(submenu, nullptr) << expected[m].title.text;
    const std::vector<GtkWidget*> items = children(submenu);
    ASSERT_EQ(items.size(), expected[m].items.size()) << expected[m].title.text;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Shown s = shown(items[i]);
      EXPECT_EQ(s, expected[m].items[i]) << expected[m].title.text << " item " << i;
      // The stored text's marker never shows as a character.
      EXPECT_EQ(s.text.find_first_of("&_"), std::string::npos) << s.text;
    }
  }
}

TEST_F(MenuBarTest, TheWindowCarriesEveryShortcut) {
  // The list belongs to the window and is not freed here.
  GSList* groups = gtk_accel_groups_from_object(G_OBJECT(window_));
  ASSERT_EQ(g_slist_length(groups), 1u);
  auto* group = GTK_ACCEL_GROUP(groups->data);
  struct Case {
    guint key;
    GdkModifierType mods;
    guint entries;
  };
  const auto ctrl = GDK_CONTROL_MASK;
  const std::vector<Case> cases = {
      {GDK_KEY_h, ctrl, 1},
      {GDK_KEY_h, static_cast<GdkModifierType>(ctrl | GDK_MOD1_MASK), 1},
      {GDK_KEY_q, ctrl, 1},
      {GDK_KEY_w, ctrl, 2},  // File and Window both carry Close Window
      {GDK_KEY_z, ctrl, 1},
      {GDK_KEY_z, static_cast<GdkModifierType>(ctrl | GDK_SHIFT_MASK), 1},
      {GDK_KEY_x, ctrl, 1},
      {GDK_KEY_c, ctrl, 1},
      {GDK_KEY_v, ctrl, 1},
      {GDK_KEY_a, ctrl, 1},
      {GDK_KEY_F11, GdkModifierType{}, 1},
      {GDK_KEY_m, ctrl, 1},
      {GDK_KEY_f, static_cast<GdkModifierType>(ctrl | GDK_SUPER_MASK), 0},
      {GDK_KEY_f, ctrl, 0},
  };
  for (const Case& c : cases) {
    guint n = 0;
    // Looks up exactly this key with exactly these modifiers. The two rows for F expect 0, so a
    // full screen shortcut other than F11 on those keys would be noticed.
    gtk_accel_group_query(group, c.key, c.mods, &n);
    EXPECT_EQ(n, c.entries) << gdk_keyval_name(c.key) << " mods " << c.mods;
  }
}

TEST_F(MenuBarTest, AboutShowsOnlyNameVersionAndTheWindowIcon) {
  ASSERT_TRUE(aboutDialogs().empty());
  GtkWidget* aboutItem = item("Mirvolt", "About Mirvolt");
  ASSERT_NE(aboutItem, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(aboutItem));

  // Read straight after the activation with no main loop turn between, so the dialog has to be
  // open by the time the item's handler returns.
  std::vector<GtkAboutDialog*> dialogs = aboutDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  GtkAboutDialog* about = dialogs.front();
  EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "Mirvolt");
  EXPECT_STREQ(gtk_about_dialog_get_version(about), "1.0.0");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(about)), "About Mirvolt");
  EXPECT_EQ(gtk_about_dialog_get_copyright(about), nullptr);
  EXPECT_EQ(gtk_about_dialog_get_comments(about), nullptr);
  EXPECT_EQ(gtk_about_dialog_get_website(about), nullptr);
  EXPECT_EQ(gtk_about_dialog_get_license(about), nullptr);
  EXPECT_EQ(gtk_about_dialog_get_authors(about), nullptr);
  // Compares pointers: the logo must be the window's own icon object, not an equal copy.
  EXPECT_EQ(gtk_about_dialog_get_logo(about), gtk_window_get_icon(window_));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), window_);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(about)));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(about)));

  // A second choice of the item brings the same dialog forward.
  gtk_menu_item_activate(GTK_MENU_ITEM(aboutItem));
  // Compares the dialog pointers, so a second dialog, or a new one in place of the first, fails.
  EXPECT_EQ(aboutDialogs(), dialogs);

  // Closing it removes it; the next choice makes a new one.
  gtk_dialog_response(GTK_DIALOG(about), GTK_RESPONSE_DELETE_EVENT);
  EXPECT_TRUE(aboutDialogs().empty());
  gtk_menu_item_activate(GTK_MENU_ITEM(aboutItem));
  // Only the count is checked, because the earlier pointers refer to a closed dialog and a new one
  // could even get the same address.
  EXPECT_EQ(aboutDialogs().size(), 1u);
}

TEST_F(MenuBarTest, HideOthersLeavesTheWindowAsItIs) {
  GtkWidget* hideOthers = item("Mirvolt", "Hide Others");
  ASSERT_NE(hideOthers, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(hideOthers));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window_)));
  // Visible is only the flag set by showing the widget. Mapped also tells that it has been put on
  // the display.
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(window_)));
}

}  // namespace
}  // namespace mirvolt::gtk
