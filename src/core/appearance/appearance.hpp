// The application's appearance on a desktop that states a colour-scheme preference: the one
// decision of what the toolkit's settings should hold, given the desktop's preference (the
// settings portal's org.freedesktop.appearance color-scheme), an application-level choice (the
// readiness check shows the page in each appearance in turn) and the GTK theme the session gives.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::core::appearance {

/// The desktop's colour-scheme preference.
enum class ColorScheme : std::uint8_t { NoPreference, PreferDark, PreferLight };

/// The portal's color-scheme value as a preference: 1 prefers dark, 2 prefers light; 0, an
/// absent key and values the portal does not define (yet) state no preference.
ColorScheme colorSchemeFromPortal(std::optional<std::uint32_t> value);

/// How long the host page's first load waits for the desktop's first colour-scheme answer. A
/// page loaded before the answer starts in the toolkit's theme and switches when it comes,
/// asking for the window's theme twice; a portal that D-Bus starts on demand usually answers
/// well within this, and a hung one holds the window up no longer than this.
inline constexpr std::chrono::milliseconds kFirstAnswerWait{200};

/// The application's own choice of appearance; None, Mirvolt's, leaves it to the desktop.
/// mirvolt-check sets Dark and Light to see the page in both.
enum class Override : std::uint8_t { None, Dark, Light };

/// What the toolkit's settings should hold. An empty field means the session's own value (what
/// XSETTINGS, the GTK settings file or the toolkit's default give), that is: leave it alone, or
/// hand it back if it was changed before.
struct ToolkitAppearance {
  std::optional<bool> preferDark;
  std::optional<std::string> themeName;
  friend bool operator==(const ToolkitAppearance&, const ToolkitAppearance&) = default;
};

/// The light variant of a theme name when the name itself is a dark variant ("Adwaita-dark" ->
/// "Adwaita", "Adwaita:dark" -> "Adwaita"), else nothing: asking for light must also leave a dark
/// theme.
[[nodiscard]] std::optional<std::string> lightVariantOf(std::string_view themeName);

/// GTK's built-in theme, which has a dark variant of its own.
inline constexpr std::string_view kBuiltInTheme = "Adwaita";

/// The application's choice wins over the desktop's preference; with neither, the session's GTK
/// theme decides alone: nothing is set, but for a dark variant ("Adwaita-dark"), which counts as
/// a dark desktop. Dark sets the dark preference; when the session's theme is not installed
/// (GTK would fall back to its built-in theme, light), it also names the built-in theme, whose
/// dark variant the preference then picks. Light clears the preference and, when the session's
/// theme is itself a dark variant, names its light variant ("Adwaita"): a cleared preference does
/// not make a dark theme light, and the web view's prefers-color-scheme reads the theme name too.
/// A dark theme without a recognisable light variant stays.
ToolkitAppearance decideAppearance(ColorScheme desktop, Override app,
                                   std::string_view sessionThemeName,
                                   bool sessionThemeInstalled = true);

/// Whether the web view shows pages in the dark colour scheme (prefers-color-scheme: dark): the
/// toolkit's dark preference, a dark variant as the theme name, or a dark variant in the
/// per-process theme override ("Adwaita:dark", the GTK_THEME form).
[[nodiscard]] bool pagesShowDark(bool preferDark, std::string_view themeName,
                                 std::string_view themeOverride);

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// The host page's background for the scheme it starts in ("#1e1e1e" dark, "#ffffff" light):
/// what the web view paints before the page's first frame, so a dark page opens without a
/// light flash.
[[nodiscard]] Rgb hostPageBackground(bool dark);

}  // namespace mirvolt::core::appearance
