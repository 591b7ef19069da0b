// The core's shared text helpers: trimming (ASCII sets and Unicode white space), the UTF-8
// decoder every caller shares, and ASCII case folding.
#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mirvolt::core {
namespace {

TEST(Text, TrimAsciiSets) {
  struct Case {
    std::string_view in, space, out;
  };
  const std::vector<Case> cases = {
      {"", kHttpSpace, ""},
      {" \t ", kHttpSpace, ""},
      {" \ta b\t ", kHttpSpace, "a b"},
      {"\na\r", kHttpSpace, "\na\r"},  // line ends are not HTTP's optional white space
      {"\n\r\f a\t\n", kAsciiWhiteSpace, "a"},
      {"\va\v", kAsciiWhiteSpace, "\va\v"},  // nor is a vertical tab HTML's white space
  };
  for (const Case& c : cases) EXPECT_EQ(trim(c.in, c.space), c.out) << c.in;
}

TEST(Text, SplitWords) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(splitWords("", kHttpSpace), Words{});
  EXPECT_EQ(splitWords(" \t ", kHttpSpace), Words{});
  EXPECT_EQ(splitWords("frame-ancestors 'self'\t https://a.test ", kHttpSpace),
            (Words{"frame-ancestors", "'self'", "https://a.test"}));
  EXPECT_EQ(splitWords("a\nb", kHttpSpace), Words{"a\nb"});
}

TEST(Text, TrimWhiteSpace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a", "a"},
      {" a b ", "a b"},
      {"\r\n\v\f\ta", "a"},
      {"\xE2\x80\x80x\xE2\x80\xA8", "x"},  // en quad, line separator
      {"\xE2\x80\x8Ax\xE2\x80\x8A", "x"},  // hair space, the last of the typographic spaces
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // zero width space is not white space
      {"x \xC2", "x \xC2"},                // a cut-off sequence is kept, not trimmed past
      {"\xE0\x80\xA0x", "\xE0\x80\xA0x"},  // an overlong space is malformed, not a space
      {"\xA0x\xA0", "\xA0x\xA0"},          // a stray continuation byte is not a space
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trimWhiteSpace(in), out) << in;
}

// The code point and the length of the first sequence: an ill-formed one stands for its
// maximal ill-formed subpart, so the byte that broke it is read again as the next one.
TEST(Text, DecodeUtf8) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t length;
    bool wellFormed;
  };
  const std::vector<Case> cases = {
      {"a", U'a', 1, true},
      {"\xC2\x85", 0x85, 2, true},
      {"\xE2\x80\xAE", 0x202E, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      // The first and last values of each length, on the edges of the forbidden ranges.
      {"\xDF\xBF", 0x7FF, 2, true},
      {"\xE0\xA0\x80", 0x800, 3, true},
      {"\xED\x9F\xBF", 0xD7FF, 3, true},
      {"\xEE\x80\x80", 0xE000, 3, true},
      {"\xF0\x90\x80\x80", 0x10000, 4, true},
      {"\x80", 0xFFFD, 1, false},              // a continuation byte alone
      {"\xC1\xBF", 0xFFFD, 1, false},          // a lead that only starts overlong forms
      {"\xE0\x9F\x80", 0xFFFD, 1, false},      // overlong three-byte form
      {"\xED\xA0\x80", 0xFFFD, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0xFFFD, 1, false},
      {"\xE2\x82", 0xFFFD, 2, false},  // cut off by the end
      {"\xE2\x82"
       "a",
       0xFFFD, 2, false},  // cut off by an ASCII byte
      {"\xF0\x9F\x98"
       "\xE2",
       0xFFFD, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const CodePoint got = decodeUtf8(c.text, 0);
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.wellFormed, c.wellFormed);
  }
}

TEST(Text, AsciiLowerFoldsOnlyAsciiLetters) {
  EXPECT_EQ(asciiLower(std::string_view("AttAchMENT-Z@[`{")), "attachment-z@[`{");
  // Bytes of other scripts stay as they are, whatever the locale says ("\xC3\x89" is É).
  EXPECT_EQ(asciiLower(std::string_view("\xC3\x89T\xC3\x89")), "\xC3\x89t\xC3\x89");
}

}  // namespace
}  // namespace mirvolt::core
