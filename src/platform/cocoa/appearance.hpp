// The application's appearance on macOS, for a granted set-theme command.
#pragma once

#include "core/appearance/appearance.hpp"

namespace mirvolt::cocoa {

/// Sets the appearance of the whole application, every window included: the named appearance
/// "NSAppearanceNameDarkAqua" for Dark, "NSAppearanceNameAqua" for Light, or none for None,
/// which gives the application back to the system setting. Main thread only.
void setApplicationAppearance(core::appearance::Override choice);

/// Whether the application currently shows the dark appearance (its own, or the system's).
bool applicationLooksDark();

}  // namespace mirvolt::cocoa
