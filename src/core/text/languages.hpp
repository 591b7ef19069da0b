// The engine's preferred languages from the user's locale: what navigator.language and the
// Accept-Language header say. Pages hand these tags to Intl, which throws on anything that is
// not a BCP 47 tag, so a locale such as "C.UTF-8" must never reach the engine as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// The tag used when the locale names no language (C, POSIX, or nothing usable).
inline constexpr std::string_view kFallbackLanguage = "en-US";

/// One POSIX locale name ("de_DE.UTF-8", "pt_BR", "sr_RS@latin", "de") as a BCP 47 tag
/// ("de-DE", "pt-BR", "sr-RS", "de"); empty for C, POSIX and names that are no language.
[[nodiscard]] std::string bcp47FromLocale(std::string_view locale);

/// The preferred-language list from the user's locale names in order of preference (as the
/// C library's LANGUAGE / LC_ALL / LC_MESSAGES / LANG give them): each converted, duplicates and
/// unusable names dropped; ["en-US"] when none is left.
[[nodiscard]] std::vector<std::string> preferredLanguages(
    const std::vector<std::string>& localeNames);

}  // namespace mirvolt::core
