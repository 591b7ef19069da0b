// Small text helpers the core shares: ASCII case folding, trimming, UTF-8 decoding and
// percent-decoding. One of each, so every caller agrees on what a letter, a space and a
// well-formed sequence are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// A-Z folded to a-z; any other byte unchanged (never locale-dependent).
[[nodiscard]] constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

/// The text with A-Z folded to a-z; other bytes unchanged (never locale-dependent).
std::string asciiLower(std::string_view text);

/// HTTP's optional white space: space and tab.
inline constexpr std::string_view kHttpSpace = " \t";
/// HTML's ASCII white space: space, tab, line feed, carriage return, form feed.
inline constexpr std::string_view kAsciiWhiteSpace = " \t\n\r\f";

/// The text without the bytes of `space` at either end.
[[nodiscard]] std::string_view trim(std::string_view text, std::string_view space);

/// The words of a text: the runs between bytes of `space`, none of them empty.
[[nodiscard]] std::vector<std::string_view> splitWords(std::string_view text,
                                                       std::string_view space);

/// The text without Unicode white space (the White_Space property) at either end; the text is
/// UTF-8, and a malformed sequence is never taken for white space.
[[nodiscard]] std::string_view trimWhiteSpace(std::string_view text);

/// Unicode's bidirectional formatting characters: the embeddings and overrides (U+202A to
/// U+202E), the isolates (U+2066 to U+2069) and the implicit marks (U+200E, U+200F, U+061C).
/// They are invisible, and each can make the text around it read in another order than its
/// characters come in ("invoice" U+202E "fdp.exe" reads "invoiceexe.pdf").
[[nodiscard]] constexpr bool isBidiFormatting(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

/// One decoded UTF-8 sequence.
struct CodePoint {
  char32_t value;      ///< U+FFFD when the sequence is ill-formed
  std::size_t length;  ///< bytes it takes; for an ill-formed one, its maximal ill-formed subpart
  bool wellFormed;
};

/// Decodes the sequence that starts at text[at] (at < text.size()) as the WHATWG encoding
/// standard's UTF-8 decoder does: overlong forms, surrogates, values past U+10FFFF and cut-off
/// sequences are ill-formed, and the byte that breaks a sequence starts the next one.
[[nodiscard]] CodePoint decodeUtf8(std::string_view text, std::size_t at);

/// Valid UTF-8 kept; each maximal ill-formed subsequence becomes one U+FFFD.
std::string replaceInvalidUtf8(std::string_view text);

/// "%XX" with two hex digits becomes that byte; any other "%" stays as it is.
std::string percentDecode(std::string_view text);

/// The same, but a "%" without two hex digits after it, or an escape of the NUL byte, fails.
std::optional<std::string> percentDecodeStrict(std::string_view text);

}  // namespace mirvolt::core
