// The appearance decision: the desktop's colour-scheme preference, a set-theme override and the
// session's GTK theme give what the toolkit's settings hold.
#include "core/appearance/appearance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core::appearance {
namespace {

TEST(ColorSchemeFromPortal, MapsTheDefinedValuesAndTreatsTheRestAsNoPreference) {
  const struct {
    std::optional<std::uint32_t> value;
    ColorScheme expected;
  } cases[] = {
      {std::nullopt, ColorScheme::NoPreference},
      {0U, ColorScheme::NoPreference},
      {1U, ColorScheme::PreferDark},
      {2U, ColorScheme::PreferLight},
      {3U, ColorScheme::NoPreference},
      {0xffffffffU, ColorScheme::NoPreference},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colorSchemeFromPortal(c.value), c.expected)
        << (c.value ? std::to_string(*c.value) : "absent");
}

struct Case {
  const char* name;
  ColorScheme desktop;
  Override app;
  std::string_view sessionTheme;
  ToolkitAppearance expected;
  bool installed = true;  ///< whether the session's theme is installed
};

class Decide : public testing::TestWithParam<Case> {};

TEST_P(Decide, Table) {
  const Case& c = GetParam();
  EXPECT_EQ(decideAppearance(c.desktop, c.app, c.sessionTheme, c.installed), c.expected);
}

using CS = ColorScheme;
using O = Override;
const ToolkitAppearance kSession{};
const ToolkitAppearance kDark{true, std::nullopt};
const ToolkitAppearance kLight{false, std::nullopt};
ToolkitAppearance lightTheme(const char* name) { return {false, name}; }

INSTANTIATE_TEST_SUITE_P(
    Appearance, Decide,
    testing::Values(
        // No preference and no override: the session's theme decides, nothing is touched but
        // the dark preference for a dark theme, for GTK's built-in fallback.
        Case{"none_light_theme", CS::NoPreference, O::None, "Adwaita", kSession},
        Case{"none_dark_theme", CS::NoPreference, O::None, "Adwaita-dark", kDark},
        Case{"none_empty_theme", CS::NoPreference, O::None, "", kSession},
        // The desktop's preference.
        Case{"desktop_dark_light_theme", CS::PreferDark, O::None, "Adwaita", kDark},
        Case{"desktop_dark_dark_theme", CS::PreferDark, O::None, "Adwaita-dark", kDark},
        Case{"desktop_light_light_theme", CS::PreferLight, O::None, "Adwaita", kLight},
        Case{"desktop_light_dark_theme", CS::PreferLight, O::None, "Adwaita-dark",
             lightTheme("Adwaita")},
        Case{"desktop_light_colon_dark", CS::PreferLight, O::None, "Adwaita:dark",
             lightTheme("Adwaita")},
        Case{"desktop_light_other_dark_variant", CS::PreferLight, O::None, "Arc-Dark-dark",
             lightTheme("Arc-Dark")},
        // Only the suffix counts: a theme that merely contains "dark" has no variant to go to.
        Case{"desktop_light_dark_in_the_middle", CS::PreferLight, O::None, "Arc-Dark", kLight},
        Case{"desktop_light_just_suffix", CS::PreferLight, O::None, "-dark", kLight},
        Case{"desktop_light_uppercase_suffix", CS::PreferLight, O::None, "Adwaita-DARK", kLight},
        // A set-theme override wins over the desktop in both directions.
        Case{"override_dark_desktop_light", CS::PreferLight, O::Dark, "Adwaita", kDark},
        Case{"override_dark_desktop_none", CS::NoPreference, O::Dark, "Adwaita", kDark},
        Case{"override_dark_dark_theme", CS::NoPreference, O::Dark, "Adwaita-dark", kDark},
        Case{"override_light_desktop_dark", CS::PreferDark, O::Light, "Adwaita", kLight},
        Case{"override_light_desktop_dark_dark_theme", CS::PreferDark, O::Light, "Adwaita-dark",
             lightTheme("Adwaita")},
        Case{"override_light_desktop_none", CS::NoPreference, O::Light, "Adwaita", kLight},
        // A dark session theme that is not installed: GTK would show its built-in theme light;
        // named, the built-in theme is dark with the preference.
        Case{"none_dark_theme_missing", CS::NoPreference, O::None, "Adwaita-dark",
             ToolkitAppearance{true, "Adwaita"}, false},
        Case{"desktop_dark_theme_missing", CS::PreferDark, O::None, "Nordic-dark",
             ToolkitAppearance{true, "Adwaita"}, false},
        Case{"none_light_theme_missing", CS::NoPreference, O::None, "Foo", kSession, false},
        Case{"desktop_light_dark_theme_missing", CS::PreferLight, O::None, "Adwaita-dark",
             lightTheme("Adwaita"), false}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace mirvolt::core::appearance

namespace mirvolt::core::appearance {
namespace {

TEST(LightVariantOf, OnlyANamedDarkVariantHasOne) {
  const struct {
    std::string_view themeName;
    std::optional<std::string> expected;
  } cases[] = {
      {"Adwaita-dark", "Adwaita"}, {"Adwaita:dark", "Adwaita"}, {"Adwaita", std::nullopt},
      {"-dark", std::nullopt},     {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lightVariantOf(c.themeName), c.expected) << c.themeName;
}

TEST(HostPageBackground, FollowsTheSchemeThePagesStartIn) {
  struct Row {
    bool preferDark;
    const char* theme;
    const char* themeOverride;
    bool dark;
  };
  for (const Row& c : std::vector<Row>{{false, "Adwaita", "", false},
                                       {true, "Adwaita", "", true},
                                       {false, "Adwaita-dark", "", true},
                                       {false, "Adwaita", "Adwaita:dark", true},
                                       {false, "Adwaita", "Adwaita", false},
                                       {false, "", "", false},
                                       {false, "-dark", "", false}}) {
    EXPECT_EQ(pagesShowDark(c.preferDark, c.theme, c.themeOverride), c.dark)
        << c.theme << " " << c.themeOverride;
  }
  EXPECT_EQ(hostPageBackground(true), (Rgb{0x1e, 0x1e, 0x1e}));
  EXPECT_EQ(hostPageBackground(false), (Rgb{0xff, 0xff, 0xff}));
}

}  // namespace
}  // namespace mirvolt::core::appearance
