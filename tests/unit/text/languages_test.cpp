// The engine's preferred languages from the user's locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/languages.hpp"

namespace mirvolt::core {
namespace {

TEST(Languages, LocaleNamesAsTags) {
  struct Case {
    std::string locale, tag;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", "de-DE"},
      {"de_DE", "de-DE"},
      {"de", "de"},
      {"en_US.utf8", "en-US"},
      {"pt_BR.ISO-8859-1", "pt-BR"},
      {"sr_RS@latin", "sr-RS"},
      {"ca_ES.UTF-8@valencia", "ca-ES"},
      {"es_419", "es-419"},
      {"fil_PH", "fil-PH"},
      {"DE_de", "de-DE"},
      // No language: the C library's own locales and names that are no tag.
      {"C", ""},
      {"C.UTF-8", ""},
      {"C.utf8", ""},
      {"POSIX", ""},
      {"", ""},
      {"e", ""},
      {"english_US", ""},
      {"deut_DE", ""},
      {"de_DEU", ""},
      {"de_1", ""},
      {"d3_DE", ""},
      {"de-DE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bcp47FromLocale(c.locale), c.tag) << c.locale;
}

TEST(Languages, PreferredListFromTheLocaleNames) {
  using L = std::vector<std::string>;
  struct Case {
    L names, languages;
  };
  const std::vector<Case> cases = {
      // What GLib's language names give for LANG=de_DE.UTF-8.
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de-DE", "de"}},
      {{"C.UTF-8", "C"}, {"en-US"}},
      {{"C"}, {"en-US"}},
      {{"POSIX", "C"}, {"en-US"}},
      {{}, {"en-US"}},
      // An unusable name first: the names after it still count.
      {{"C.UTF-8", "de_DE", "C"}, {"de-DE"}},
      // LANGUAGE=fr:en_GB: a list in the user's order.
      {{"fr", "en_GB", "en", "C"}, {"fr", "en-GB", "en"}},
  };
  for (const Case& c : cases) EXPECT_EQ(preferredLanguages(c.names), c.languages);
}

}  // namespace
}  // namespace mirvolt::core
