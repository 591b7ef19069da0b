#include "core/appearance/appearance.hpp"

namespace mirvolt::core::appearance {

ColorScheme colorSchemeFromPortal(std::optional<std::uint32_t> value) {
  if (value == 1U) return ColorScheme::PreferDark;
  if (value == 2U) return ColorScheme::PreferLight;
  return ColorScheme::NoPreference;
}

std::optional<std::string> lightVariantOf(std::string_view themeName) {
  for (std::string_view suffix : {"-dark", ":dark"})
    if (themeName.ends_with(suffix) && themeName.size() > suffix.size())
      return std::string(themeName.substr(0, themeName.size() - suffix.size()));
  return std::nullopt;
}

ToolkitAppearance decideAppearance(ColorScheme desktop, Override app,
                                   std::string_view sessionThemeName, bool sessionThemeInstalled) {
  bool dark = false;
  switch (app) {
    case Override::Dark: dark = true; break;
    case Override::Light: break;
    case Override::None:
      // A dark session theme stands for a dark desktop: where the theme is installed it is
      // dark by itself, and the dark preference changes nothing.
      if (desktop == ColorScheme::NoPreference) {
        if (!lightVariantOf(sessionThemeName)) return {};
        dark = true;
      } else {
        dark = desktop == ColorScheme::PreferDark;
      }
      break;
  }
  if (!dark) return {false, lightVariantOf(sessionThemeName)};
  // A theme that is not installed falls back to GTK's built-in one without its dark variant;
  // named, the built-in theme takes the dark preference.
  if (!sessionThemeInstalled) return {true, std::string(kBuiltInTheme)};
  return {true, std::nullopt};
}

bool pagesShowDark(bool preferDark, std::string_view themeName, std::string_view themeOverride) {
  return preferDark || lightVariantOf(themeName) || lightVariantOf(themeOverride);
}

Rgb hostPageBackground(bool dark) { return dark ? Rgb{0x1e, 0x1e, 0x1e} : Rgb{0xff, 0xff, 0xff}; }

}  // namespace mirvolt::core::appearance
