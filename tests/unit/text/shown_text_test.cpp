// What the window shows of a page-chosen text: no control character, no bidirectional
// formatting character, well-formed UTF-8, one line cut between characters.
#include "core/text/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

// The UTF-8 of one code point.
std::string utf8(char32_t c) {
  // Encodes without checking: a surrogate or a value past U+10FFFF would come out as ill-formed
  // bytes, so callers pass neither.
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes hold 5 and 6 bits: U+061C gives 0xC0 | 0x18 and 0x80 | 0x1C, which is D8 9C.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes hold 4, 6 and 6 bits: U+202E splits into 0x2, 0x00 and 0x2E, which gives E2 80
    // AE.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Each bidirectional formatting character is dropped; its neighbours in the code chart, and
// the other invisible characters that reorder nothing, are shown as they are.
TEST(ShownText, BidiFormattingCharactersAreDroppedAndOnlyThey) {
  const std::vector<char32_t> dropped = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066,
                                         0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C};
  for (char32_t c : dropped) {
    EXPECT_TRUE(isBidiFormatting(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(shownName("a" + utf8(c) + "b"), "ab") << std::hex << static_cast<unsigned>(c);
  }
  // Most of these sit right beside a dropped range, so a bound that is off by one fails here:
  // 0x2029 and 0x202F enclose 0x202A to 0x202E, 0x2065 and 0x206A enclose 0x2066 to 0x2069, and
  // 0x200D and 0x2010 enclose the two marks.
  const std::vector<char32_t> kept = {0x2029, 0x202F, 0x2065, 0x206A, 0x200D, 0x2010,
                                      0x061B, 0x061D, 0x200B, 0x00A0, 0x00AD, 0x1F600};
  for (char32_t c : kept) {
    EXPECT_FALSE(isBidiFormatting(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(shownName("a" + utf8(c) + "b"), "a" + utf8(c) + "b")
        << std::hex << static_cast<unsigned>(c);
  }
}

TEST(ShownText, OneLineOfWellFormedCharactersInTheOrderTheyCome) {
  // Some literals below are split in two because a hex escape takes in every hex digit that
  // follows: "\xAE" joined to "fdp" would read f and d as part of the escape.
  struct Case {
    const char* what;
    std::string in, out;
  };
  // Bidi characters vanish, while each control character becomes one space and runs are not
  // merged, so DEL and 0x1F at the end give two spaces. Losing its ESC leaves "[2J" as plain text.
  // Each ill-formed part becomes one U+FFFD (EF BF BD): C0 AF gives two, the cut-off E2 80 gives
  // one.
  const std::vector<Case> cases = {
      {"a plain name", "report.csv", "report.csv"},
      {"letters past ASCII", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt",
       "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt"},
      {"the extension spoof",
       "invoice\xE2\x80\xAE"
       "fdp.exe",
       "invoicefdp.exe"},
      {"an isolate that is never closed",
       "\xE2\x81\xA7"
       "abc.pdf",
       "abc.pdf"},
      {"marks around an extension",
       "x\xE2\x80\x8F.\xE2\x80\x8E"
       "exe\xD8\x9C",
       "x.exe"},
      {"only bidi characters", "\xE2\x80\xAE\xE2\x81\xA6\xE2\x80\x8F\xD8\x9C\xE2\x80\xAC", ""},
      {"C0 controls and DEL",
       "a\nb\rc\td\x07"
       "e\x1b[2J\x7f\x1f",
       "a b c d e [2J  "},
      {"a NUL byte", std::string("a\0b", 3), "a b"},
      {"C1 controls",
       "a\xC2\x80"
       "b\xC2\x9B"
       "2J\xC2\x9F",
       "a b 2J "},
      {"a stray continuation byte",
       "a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a byte that never starts UTF-8",
       "\xFF"
       "x",
       "\xEF\xBF\xBD"
       "x"},
      {"an overlong slash",
       "..\xC0\xAF"
       "x",
       "..\xEF\xBF\xBD\xEF\xBF\xBD"
       "x"},
      {"an encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // The first two bytes of U+202E, cut off: ill-formed, so no override either.
      {"an override cut in two",
       "a\xE2\x80"
       "fdp",
       "a\xEF\xBF\xBD"
       "fdp"},
      {"a sequence cut at the end", "a\xF0\x9F\x98", "a\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shownName(c.in), c.out) << c.what;
}

TEST(ShownText, LongTextIsCutBetweenCharactersAfterCleaning) {
  struct Case {
    const char* what;
    std::string in;
    std::size_t max;
    std::string out;
  };
  const std::string e = "\xC3\xA9";
  const std::string rlo = "\xE2\x80\xAE";
  // The limit counts bytes of the cleaned text, and the three dots come on top of it. "abc" with a
  // two-byte character is 5 bytes; a cut at 4 would split that character, so the text ends after
  // 3. The lone FF grows to three bytes when replaced, which takes "ab" from 3 bytes to 5 and over
  // the limit.
  const std::vector<Case> cases = {
      {"at the limit", "abcd", 4, "abcd"},
      {"past the limit", "abcde", 4, "abcd..."},
      {"a two-byte character across the limit", "abc" + e, 4, "abc..."},
      {"a three-byte character across the limit", "ab\xE2\x82\xAC", 4, "ab..."},
      {"a four-byte character across the limit", "a\xF0\x9F\x98\x80", 4, "a..."},
      {"a replacement character across the limit", "ab\xFF", 4, "ab..."},
      {"dropped characters count for nothing", rlo + rlo + "abcd" + rlo, 4, "abcd"},
      {"a name of 61 bytes", std::string(61, 'n'), 60, std::string(60, 'n') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(shownText(c.in, c.max), c.out) << c.what;
  EXPECT_EQ(shownName(std::string(61, 'n')), std::string(60, 'n') + "...");
  // 63 bytes come in, but the three of the override are dropped before measuring; the 60 left fit
  // shownName's limit, so no dots are added.
  EXPECT_EQ(shownName(std::string(20, 'n') + rlo + std::string(40, 'n')), std::string(60, 'n'));
}

}  // namespace
}  // namespace mirvolt::core
