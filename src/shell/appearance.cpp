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
      if (desktop == ColorScheme::NoPreference) return {};
      dark = desktop == ColorScheme::PreferDark;
      break;
  }
  if (dark) return {true, std::nullopt};
  return {false, bridge::lightVariantOf(sessionThemeName)};
}

}  // namespace mirvolt::shell::appearance
