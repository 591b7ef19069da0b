#include "shell/appearance.hpp"

#include "shell/bridge/dispatch.hpp"

namespace mirvolt::shell::appearance {

ColorScheme colorSchemeFromPortal(std::optional<std::uint32_t> value) {
  if (value == 1U) return ColorScheme::PreferDark;
  if (value == 2U) return ColorScheme::PreferLight;
  return ColorScheme::NoPreference;
}

ToolkitAppearance decideAppearance(ColorScheme desktop, Override app,
                                   std::string_view sessionThemeName) {
  bool dark = false;
  switch (app) {
    case Override::Dark:
      dark = true;
      break;
    case Override::Light:
      break;
    case Override::None:
      // A dark session theme is already dark where it is installed; where it is not, GTK
      // falls back to its built-in theme, which is dark only with the dark preference.
      if (desktop == ColorScheme::NoPreference)
        return bridge::lightVariantOf(sessionThemeName) ? ToolkitAppearance{true, std::nullopt}
                                                        : ToolkitAppearance{};
      dark = desktop == ColorScheme::PreferDark;
      break;
  }
  if (dark) return {true, std::nullopt};
  return {false, bridge::lightVariantOf(sessionThemeName)};
}

bool pagesShowDark(bool preferDark, std::string_view themeName, std::string_view themeOverride) {
  return preferDark || bridge::lightVariantOf(themeName) || bridge::lightVariantOf(themeOverride);
}

Rgb hostPageBackground(bool dark) { return dark ? Rgb{0x1e, 0x1e, 0x1e} : Rgb{0xff, 0xff, 0xff}; }

}  // namespace mirvolt::shell::appearance
