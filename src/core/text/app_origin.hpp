// The app-local origin: the shell's custom URL scheme from which the asset table is served.
#pragma once

#include <string_view>

namespace mirvolt::core {

inline constexpr std::string_view kAppScheme = "mirvolt";
/// What pages see as the origin of the host page (and as event.origin of its messages).
inline constexpr std::string_view kAppOrigin = "mirvolt://localhost";
/// The root of the app-local origin, which the main window opens.
inline constexpr std::string_view kAppRootUrl = "mirvolt://localhost/";

/// Every document of the app-local origin, as an engine's URL pattern for user scripts.
inline constexpr std::string_view kAppLocalPattern = "mirvolt://localhost/*";

/// Whether a URL is on the app-local origin: exactly the origin, or the origin followed by
/// "/", "?" or "#" (so "mirvolt://localhost.evil" is not).
constexpr bool isAppLocalUrl(std::string_view url) {
  if (!url.starts_with(kAppOrigin)) return false;
  if (url.size() == kAppOrigin.size()) return true;
  const char next = url[kAppOrigin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace mirvolt::core
