// The default application menu as data: its table, the application-name texts, the desktop
// forms of mnemonics and shortcuts, the building order and the About record.
#include "core/menus/menu_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/generate_context.hpp"

namespace mirvolt::core::menu {
namespace {

using K = ItemKind;
using A = Action;

// The bar's menu with the given identity; every bar built by buildDefaultMenu has all six.
const Menu& menuOf(const MenuBar& bar, MenuId id) {
  for (const Menu& m : bar.menus)
    if (m.id == id) return m;
  ADD_FAILURE() << "the bar has no such menu";
  // The function returns a reference, so the fallback must outlive the call. The failure is
  // already recorded, and the caller goes on with an empty menu.
  static const Menu none;
  return none;
}

constexpr Modifiers kCmd{.command = true};
constexpr Modifiers kShiftCmd{.shift = true, .command = true};
constexpr Modifiers kOptCmd{.option = true, .command = true};
constexpr Modifiers kCtrlCmd{.control = true, .command = true};

// One item together with the menu it sits in, so that the whole bar can be compared as a flat
// list. The submenu role defaults to None, and only the Services row has to give one.
struct Row {
  MenuId menu;
  ItemKind kind;
  std::string text;
  std::optional<KeyEquivalent> key;
  Action action;
  std::string_view responder;
  MenuRole submenuRole = MenuRole::None;
};

// The whole menu, left to right and top to bottom, with the application name "Mirvolt".
const std::vector<Row> kTable = {
    {MenuId::Application, K::Command, "About Mirvolt", {}, A::About, ""},
    {MenuId::Application, K::Separator, "", {}, A::None, ""},
    {MenuId::Application, K::Submenu, "Services", {}, A::None, "", MenuRole::Services},
    {MenuId::Application, K::Separator, "", {}, A::None, ""},
    {MenuId::Application, K::Command, "Hide Mirvolt", {{'h', kCmd}}, A::Hide, "hide:"},
    {MenuId::Application,
     K::Command,
     "Hide Others",
     {{'h', kOptCmd}},
     A::HideOthers,
     "hideOtherApplications:"},
    {MenuId::Application, K::Separator, "", {}, A::None, ""},
    {MenuId::Application, K::Command, "Quit Mirvolt", {{'q', kCmd}}, A::Quit, "terminate:"},
    {MenuId::File, K::Command, "C&lose Window", {{'w', kCmd}}, A::CloseWindow, "performClose:"},
    {MenuId::Edit, K::Command, "Undo", {{'z', kCmd}}, A::Undo, "undo:"},
    {MenuId::Edit, K::Command, "Redo", {{'z', kShiftCmd}}, A::Redo, "redo:"},
    {MenuId::Edit, K::Separator, "", {}, A::None, ""},
    {MenuId::Edit, K::Command, "Cu&t", {{'x', kCmd}}, A::Cut, "cut:"},
    {MenuId::Edit, K::Command, "&Copy", {{'c', kCmd}}, A::Copy, "copy:"},
    {MenuId::Edit, K::Command, "&Paste", {{'v', kCmd}}, A::Paste, "paste:"},
    {MenuId::Edit, K::Command, "Select &All", {{'a', kCmd}}, A::SelectAll, "selectAll:"},
    {MenuId::View,
     K::Command,
     "Toggle Full Screen",
     {{'f', kCtrlCmd}},
     A::ToggleFullScreen,
     "toggleFullScreen:"},
    {MenuId::Window, K::Command, "&Minimize", {{'m', kCmd}}, A::Minimize, "performMiniaturize:"},
    {MenuId::Window, K::Command, "Zoom", {}, A::Zoom, "performZoom:"},
    {MenuId::Window, K::Separator, "", {}, A::None, ""},
    {MenuId::Window, K::Command, "C&lose Window", {{'w', kCmd}}, A::CloseWindow, "performClose:"},
};

// Builds the bar without step callbacks. The product name stays fixed and only the name reported
// by the system varies, which lets a test tell which of the two a text came from.
MenuBar build(std::string_view reportedName) {
  auto bar = buildDefaultMenu("Mirvolt", reportedName);
  EXPECT_TRUE(bar.ok());
  return std::move(bar).value();
}

// Flattens the bar into rows in the order of its menus and items, then compares them with kTable
// field by field. A new, moved or removed item therefore needs the same change in kTable.
TEST(MenuModel, SixMenusWithTheirTitlesRolesAndItems) {
  const MenuBar bar = build("Mirvolt");
  struct Head {
    MenuId id;
    std::string title;
    MenuRole role;
  };
  const std::vector<Head> heads = {
      {MenuId::Application, "Mirvolt", MenuRole::None}, {MenuId::File, "File", MenuRole::None},
      {MenuId::Edit, "Edit", MenuRole::None},           {MenuId::View, "View", MenuRole::None},
      {MenuId::Window, "Window", MenuRole::Window},     {MenuId::Help, "Help", MenuRole::Help}};
  // This has to stop the test on a mismatch, because the loop below indexes the bar's menus by the
  // positions in heads.
  ASSERT_EQ(bar.menus.size(), heads.size());
  std::vector<Row> actual;
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const Menu& m = bar.menus[i];
    EXPECT_EQ(m.id, heads[i].id) << i;
    EXPECT_EQ(m.title, heads[i].title) << i;
    EXPECT_EQ(m.role, heads[i].role) << m.title;
    for (const MenuItem& item : m.items) {
      // This is the item's own flag, which is set even for the empty Services submenu. Whether an
      // item is shown enabled on a platform is worked out separately by shownEnabled().
      EXPECT_TRUE(item.enabled) << item.text;
      actual.push_back({m.id, item.kind, item.text, item.key, item.action, item.responderAction,
                        item.submenuRole});
    }
  }
  // Equal sizes are required before the loop indexes both lists with the same position.
  ASSERT_EQ(actual.size(), kTable.size());
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + " \"" + kTable[i].text + "\"");
    EXPECT_EQ(actual[i].menu, kTable[i].menu);
    EXPECT_EQ(actual[i].kind, kTable[i].kind);
    EXPECT_EQ(actual[i].text, kTable[i].text);
    EXPECT_EQ(actual[i].key, kTable[i].key);
    EXPECT_EQ(actual[i].action, kTable[i].action);
    EXPECT_EQ(actual[i].responder, kTable[i].responder);
    EXPECT_EQ(actual[i].submenuRole, kTable[i].submenuRole);
  }
  EXPECT_TRUE(menuOf(bar, MenuId::Help).items.empty());
}

// The trimming applies to the finished text, not to the name put into it. An empty name makes
// "About " and loses the space at its end, while "  Mirvolt \n" keeps its two leading spaces after
// the one that follows "About", giving three in a row.
TEST(MenuModel, ApplicationNameTextsAreTrimmedAtBothEnds) {
  struct Case {
    std::string reported;
    std::string about, hide, quit;
  };
  const std::vector<Case> cases = {
      {"Mirvolt", "About Mirvolt", "Hide Mirvolt", "Quit Mirvolt"},
      {"", "About", "Hide", "Quit"},
      {"   ", "About", "Hide", "Quit"},
      {" \t\n", "About", "Hide", "Quit"},
      {"\xC2\xA0\xE3\x80\x80", "About", "Hide", "Quit"},  // no-break and ideographic spaces
      {"  Mirvolt \n", "About   Mirvolt", "Hide   Mirvolt", "Quit   Mirvolt"},
      {"Mir volt", "About Mir volt", "Hide Mir volt", "Quit Mir volt"},
      {"Mirvölt", "About Mirvölt", "Hide Mirvölt", "Quit Mirvölt"},
      {"A&B_C", "About A&B_C", "Hide A&B_C", "Quit A&B_C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reported name \"" + c.reported + "\"");
    const MenuBar bar = build(c.reported);
    const Menu& app = menuOf(bar, MenuId::Application);
    // The checks below pick About, Hide and Quit by position (0, 4 and 7), so the size has to be
    // right first.
    ASSERT_EQ(app.items.size(), 8u);
    EXPECT_EQ(app.items[0].text, c.about);
    EXPECT_EQ(app.items[4].text, c.hide);
    EXPECT_EQ(app.items[7].text, c.quit);
    // The menu's title is the product name whatever the system reports.
    EXPECT_EQ(app.title, "Mirvolt");
  }
}

// A single "&" marks the next character as the mnemonic and "&&" stands for a plain "&". In "&&&x"
// the first two give "&" and the third marks the x, hence "&x" and "&_x". The underscore form
// doubles an underscore that is part of the text, so that it is not taken for a mnemonic, and a
// lone "&" at the end disappears in both forms.
TEST(MenuModel, MnemonicForms) {
  struct Case {
    std::string stored, shown, underscored;
  };
  const std::vector<Case> cases = {
      {"C&lose Window", "Close Window", "C_lose Window"},
      {"&Copy", "Copy", "_Copy"},
      {"Select &All", "Select All", "Select _All"},
      {"Undo", "Undo", "Undo"},
      {"Tom && Jerry", "Tom & Jerry", "Tom & Jerry"},
      {"snake_case &x", "snake_case x", "snake__case _x"},
      {"trailing&", "trailing", "trailing"},
      {"&&&x", "&x", "&_x"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutMnemonic(c.stored), c.shown) << c.stored;
    EXPECT_EQ(underscoreMnemonic(c.stored), c.underscored) << c.stored;
  }
}

// The flags after the key are Ctrl, Alt and Shift. Command becomes Ctrl and Option becomes Alt, so
// Hide Others, Option+Command+H in the model, turns into Ctrl+Alt+H. Toggle Full Screen does not
// follow this mapping: its Control+Command+F becomes a plain F11.
TEST(MenuModel, DesktopAcceleratorsAndRoutingOfEveryItem) {
  struct Case {
    Action action;
    std::optional<DesktopAccelerator> accel;
    ShortcutRouting routing;
  };
  using R = ShortcutRouting;
  const std::vector<Case> cases = {
      {A::About, std::nullopt, R::PageFirst},
      {A::Hide, DesktopAccelerator{"h", true, false, false}, R::PageFirst},
      {A::HideOthers, DesktopAccelerator{"h", true, true, false}, R::PageFirst},
      {A::Quit, DesktopAccelerator{"q", true, false, false}, R::MenuFirst},
      {A::CloseWindow, DesktopAccelerator{"w", true, false, false}, R::PageFirst},
      {A::Undo, DesktopAccelerator{"z", true, false, false}, R::PageFirst},
      {A::Redo, DesktopAccelerator{"z", true, false, true}, R::PageFirst},
      {A::Cut, DesktopAccelerator{"x", true, false, false}, R::PageFirst},
      {A::Copy, DesktopAccelerator{"c", true, false, false}, R::PageFirst},
      {A::Paste, DesktopAccelerator{"v", true, false, false}, R::PageFirst},
      {A::SelectAll, DesktopAccelerator{"a", true, false, false}, R::PageFirst},
      {A::ToggleFullScreen, DesktopAccelerator{"F11", false, false, false}, R::MenuFirst},
      {A::Minimize, DesktopAccelerator{"m", true, false, false}, R::PageFirst},
      {A::Zoom, std::nullopt, R::PageFirst},
  };
  const MenuBar bar = build("Mirvolt");
  std::size_t seen = 0;
  for (const Menu& m : bar.menus) {
    for (const MenuItem& item : m.items) {
      // Separators and the Services submenu have no accelerator, and they have no row in the cases
      // either.
      if (item.kind != ItemKind::Command) {
        EXPECT_FALSE(desktopAccelerator(item).has_value());
        continue;
      }
      // The lookup goes by action rather than by text, so both Close Window items find the same
      // case.
      const auto c = std::find_if(cases.begin(), cases.end(),
                                  [&](const Case& x) { return x.action == item.action; });
      // The iterator is dereferenced just below, so an action without a case has to end the test
      // here.
      ASSERT_NE(c, cases.end()) << item.text;
      EXPECT_EQ(desktopAccelerator(item), c->accel) << item.text;
      EXPECT_EQ(shortcutRouting(item.action), c->routing) << item.text;
      ++seen;
    }
  }
  // The 14 cases cover 15 command items. The count also shows that the loops really visited the
  // items, since a bar without any would pass every check above.
  EXPECT_EQ(seen, 15u);  // Close Window is in two menus

  // The window's key router takes the menu-first keys from the core: those of the table.
  std::vector<DesktopAccelerator> menuFirst;
  for (const Case& c : cases)
    if (c.routing == R::MenuFirst && c.accel) menuFirst.push_back(*c.accel);
  // The order counts as well as the content: Ctrl+Q comes first and F11 second, as in the cases.
  EXPECT_EQ(menuFirstAccelerators(), menuFirst);
}

// A menu or submenu with no items is shown disabled where no system role fills it (a Linux
// desktop), and enabled where the system fills it (macOS).
TEST(MenuModel, EmptyMenusAreDisabledUnlessTheSystemFillsThem) {
  const MenuBar bar = build("Mirvolt");
  // A default Platform fills none of the menus.
  const Platform linuxDesktop{};
  const Platform mac{.fillsWindowMenu = true, .fillsHelpMenu = true, .fillsServicesMenu = true};
  struct Case {
    MenuId id;
    bool onLinux, onMac;
  };
  // Only Help differs between the platforms, because it is the only menu without items. Window has
  // a role too, but its own items keep it enabled everywhere.
  for (const Case& c : std::vector<Case>{{MenuId::Application, true, true},
                                         {MenuId::File, true, true},
                                         {MenuId::Edit, true, true},
                                         {MenuId::View, true, true},
                                         {MenuId::Window, true, true},
                                         {MenuId::Help, false, true}}) {
    EXPECT_EQ(shownEnabled(menuOf(bar, c.id), linuxDesktop), c.onLinux) << menuOf(bar, c.id).title;
    EXPECT_EQ(shownEnabled(menuOf(bar, c.id), mac), c.onMac) << menuOf(bar, c.id).title;
  }
  for (const MenuItem& item : menuOf(bar, MenuId::Application).items) {
    // Services is the only submenu in the application menu and has no items of its own, so it
    // alone is disabled on the Linux desktop.
    const bool services = item.kind == ItemKind::Submenu;
    EXPECT_EQ(shownEnabled(item, linuxDesktop), !services) << item.text;
    EXPECT_TRUE(shownEnabled(item, mac)) << item.text;
  }
  // An empty Window menu would be disabled too; the system fills it on macOS only.
  const Menu emptyWindow{
      .id = MenuId::Window, .title = "Window", .role = MenuRole::Window, .items = {}};
  EXPECT_FALSE(shownEnabled(emptyWindow, linuxDesktop));
  EXPECT_TRUE(shownEnabled(emptyWindow, mac));
}

TEST(MenuModel, ControlAloneMapsToCtrl) {
  // Not in the default menu, but the mapping is one to one for any item with a key.
  MenuItem item{
      .text = "X", .key = KeyEquivalent{'k', {.shift = true, .control = true}}, .action = A::Undo};
  // Control sets the same Ctrl flag that Command sets for the default items, and Shift stays
  // Shift. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(desktopAccelerator(item), (DesktopAccelerator{"k", true, false, true}));
}

// The menus are built in another order than they are shown: Window and Help come first, then the
// remaining four from left to right. The bar still lists all six in display order.
TEST(MenuModel, BuildingOrderThenBarInTableOrder) {
  // Both callbacks write to one log, so it records their order relative to each other and not just
  // within each kind.
  std::vector<std::string> log;
  const auto bar = buildDefaultMenu(
      "Mirvolt", "Mirvolt",
      {.menu = [&](const Menu& m) -> Result<void> {
         // The item count is taken while the callback runs, which is what shows that a menu is
         // handed over already filled.
         log.push_back(m.title + " (" + std::to_string(m.items.size()) + " items)");
         return {};
       },
       .bar = [&](const MenuBar& b) -> Result<void> {
         std::string titles = "bar:";
         for (const Menu& m : b.menus) titles += " " + m.title;
         log.push_back(titles);
         return {};
       }});
  ASSERT_TRUE(bar.ok());
  // Each menu reaches the backend complete; the bar comes last, after all six.
  EXPECT_EQ(log,
            (std::vector<std::string>{"Window (4 items)", "Help (0 items)", "Mirvolt (8 items)",
                                      "File (1 items)", "Edit (7 items)", "View (1 items)",
                                      "bar: Mirvolt File Edit View Window Help"}));
}

// An error from either callback ends the building at once: no later callback runs, and the caller
// gets the callback's error text unchanged.
TEST(MenuModel, AStepFailureStopsTheBuildingAndFailsIt) {
  struct Case {
    std::string failAt;  // a menu title, or "bar"
    std::vector<std::string> reached;
  };
  // The lists follow the building order. A failure at Window is reached after one step although
  // Window is the fifth menu in the bar, and a failure at View still comes before the bar step.
  const std::vector<Case> cases = {
      {"Window", {"Window"}},
      {"Mirvolt", {"Window", "Help", "Mirvolt"}},
      {"View", {"Window", "Help", "Mirvolt", "File", "Edit", "View"}},
      {"bar", {"Window", "Help", "Mirvolt", "File", "Edit", "View", "bar"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> reached;
    const auto bar = buildDefaultMenu("Mirvolt", "Mirvolt",
                                      {.menu = [&](const Menu& m) -> Result<void> {
                                         // The step is noted before it can fail, so the failing
                                         // one is the last entry in the expected list.
                                         reached.push_back(m.title);
                                         if (m.title == c.failAt)
                                           return Error{"cannot make " + m.title};
                                         return {};
                                       },
                                       .bar = [&](const MenuBar&) -> Result<void> {
                                         reached.push_back("bar");
                                         if (c.failAt == "bar") return Error{"cannot make bar"};
                                         return {};
                                       }});
    ASSERT_FALSE(bar.ok()) << c.failAt;
    EXPECT_EQ(bar.error(), "cannot make " + c.failAt);
    EXPECT_EQ(reached, c.reached) << c.failAt;
  }
}

TEST(MenuModel, AboutRecordHasOnlyNameAndVersion) {
  // The context is the application's own generated one, so the name and version expected below
  // have to change together with what it supplies.
  const AppContext ctx = app::generateContext().value();
  const AboutRecord about = aboutRecord(ctx);
  EXPECT_EQ(about.name, "Mirvolt");
  EXPECT_EQ(about.version, "1.0.0");
  // The fields are tested for being set at all, so even an empty text in one of them would count
  // as present if it is held as an optional value.
  EXPECT_FALSE(about.shortVersion || about.copyright || about.credits || about.authors ||
               about.icon || about.comments || about.license || about.website ||
               about.websiteLabel);
}

TEST(MenuModel, AboutRecordTakesCopyrightAndPublisherWhenTheBundleSetsThem) {
  AppContext ctx = app::generateContext().value();
  // The changes go into this test's own context, and the other fields keep their generated values.
  ctx.config.bundle.copyright = "(c) Someone";
  ctx.config.bundle.publisher = "Someone Ltd";
  const AboutRecord about = aboutRecord(ctx);
  EXPECT_EQ(about.copyright, "(c) Someone");
  // The publisher is one text in the bundle but becomes a list of authors with a single entry.
  EXPECT_EQ(about.authors, (std::vector<std::string>{"Someone Ltd"}));
}

}  // namespace
}  // namespace mirvolt::core::menu
