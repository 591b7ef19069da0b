/*
 * Turns POSIX locale names into BCP 47 tags. Each name in the list goes through a single-name
 * converter, whose empty result means "not usable"; the list builder skips those and tags it
 * already has, and puts in the fallback when nothing is left.
 */
#include "core/text/languages.hpp"

#include <algorithm>

#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

// An empty text fails here, although all_of alone would accept it.
bool allOf(std::string_view s, bool (*pred)(char)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string bcp47FromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: the codeset and the modifier say nothing about
  // the language a page should use.
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = locale.find('_');
  const std::string_view language = locale.substr(0, underscore);
  // Without an underscore, underscore + 1 would wrap round to 0 and make the whole name the
  // territory.
  const std::string_view territory =
      underscore == std::string_view::npos ? std::string_view{} : locale.substr(underscore + 1);
  // "C" and "POSIX" fail the length check: they name no language.
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isAlpha)) return {};
  std::string tag;
  for (char c : language) tag += asciiLower(c);
  if (underscore == std::string_view::npos) return tag;
  const bool region = (territory.size() == 2 && allOf(territory, isAlpha)) ||
                      (territory.size() == 3 && allOf(territory, isDigit));
  // An unusable territory rejects the whole name, not just its own part: "en_" and "de_XYZ" both
  // give an empty result.
  if (!region) return {};
  tag += '-';
  for (char c : territory) tag += upper(c);
  return tag;
}

std::vector<std::string> preferredLanguages(const std::vector<std::string>& localeNames) {
  std::vector<std::string> out;
  for (const std::string& name : localeNames) {
    // Duplicates are compared as finished tags, so "de_DE.UTF-8" and "de_DE" leave one "de-DE", in
    // the place of the first.
    std::string tag = bcp47FromLocale(name);
    if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end())
      out.push_back(std::move(tag));
  }
  if (out.empty()) out.emplace_back(kFallbackLanguage);
  return out;
}

}  // namespace mirvolt::core
