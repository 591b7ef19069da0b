/*
 * Byte-level text helpers that work without the C locale. White-space trimming and the repair of
 * malformed text both step through their input with one UTF-8 decoder, advancing by the length it
 * reports, so they agree on where a sequence ends. The two percent-decoders share one loop and
 * differ in a strictness flag. The trimming and splitting functions return views into the caller's
 * text, which must outlive them.
 */
#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

// The digit's value, or -1 for any other character, which the caller tests for with a sign check.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes escapes; on a malformed one either keeps the "%" (lenient) or fails (strict).
std::optional<std::string> decode(std::string_view text, bool strict) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: in "%4" at the end, i + 2 is past the last byte, so
    // both values become -1 and nothing is read out of range.
    const int hi = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      if (strict) return std::nullopt;
      out.push_back('%');
      continue;
    }
    const char byte = static_cast<char>(hi * 16 + lo);
    if (strict && byte == '\0') return std::nullopt;
    out.push_back(byte);
    // Skips the two digits; the loop's ++i skips the "%". Decoded bytes are not scanned again, so
    // "%2541" becomes "%41", not "A".
    i += 2;
  }
  return out;
}

// Unicode's White_Space property.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

std::string_view trim(std::string_view text, std::string_view space) {
  const auto first = text.find_first_not_of(space);
  // A text of nothing but `space` ends here; past this line find_last_not_of is sure to find a
  // byte.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string_view> splitWords(std::string_view text, std::string_view space) {
  std::vector<std::string_view> out;
  // Trimming at the start of each round swallows a whole run of separators, so the text begins
  // with a word and no empty word is stored. "a  b" gives "a", then "  b" is trimmed to "b".
  while (!(text = trim(text, space)).empty()) {
    const auto end = text.find_first_of(space);
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
  }
  return out;
}

std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const CodePoint c = decodeUtf8(text, begin);
    if (!isWhiteSpace(c.value)) break;
    begin += c.length;
  }
  std::size_t end = text.size();
  // Works backwards, as UTF-8 can: bytes 0x80 to 0xBF continue a sequence, so the loop steps over
  // them to a lead byte, but never before `begin`.
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0U) == 0x80U) --start;
    const CodePoint c = decodeUtf8(text, start);
    // The sequence must end exactly at `end`. For a space followed by a stray 0x80, the step back
    // reaches the space, whose length of 1 leaves the stray byte uncovered, so trimming stops and
    // both stay.
    if (start + c.length != end || !isWhiteSpace(c.value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// The lead byte fixes how many bytes follow and the range of the second one; each following byte
// then adds six bits. E2 82 AC starts with 0x2, becomes 0x82 and ends as 0x20AC. The length is at
// least 1 even for ill-formed input, which is what lets callers loop on it without getting stuck.
CodePoint decodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t value = 0;
  // The bounds of the second byte; later ones are always 0x80..0xBF.
  unsigned char lower = 0x80, upper = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    needed = 1;
    value = lead & 0x1fU;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    needed = 2;
    value = lead & 0x0fU;
    if (lead == 0xe0) lower = 0xa0;  // no overlong forms
    if (lead == 0xed) upper = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    needed = 3;
    value = lead & 0x07U;
    if (lead == 0xf0) lower = 0x90;  // no overlong forms
    if (lead == 0xf4) upper = 0x8f;  // nothing above U+10FFFF
  } else {
    // Bytes that can't start a sequence: a stray continuation byte, C0 and C1 (overlong by
    // nature), and F5 upwards.
    return {kReplacement, 1, false};
  }
  for (std::size_t seen = 1; seen <= needed; ++seen) {
    // `seen` counts the bytes accepted so far, so it is the length of the ill-formed part. E2 82
    // at the end of the text gives 2; E2 followed by "A" gives 1, and the "A" is decoded next on
    // its own.
    if (at + seen >= text.size()) return {kReplacement, seen, false};
    const unsigned char b = byte(at + seen);
    if (b < (seen == 1 ? lower : 0x80) || b > (seen == 1 ? upper : 0xbf))
      return {kReplacement, seen, false};
    value = (value << 6) | (b & 0x3fU);
  }
  return {value, needed + 1, true};
}

std::string replaceInvalidUtf8(std::string_view text) {
  constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint c = decodeUtf8(text, i);
    if (c.wellFormed)
      out.append(text.substr(i, c.length));
    else
      out.append(kReplacementBytes);
    i += c.length;
  }
  return out;
}

// The dereference relies on the lenient mode having no path that returns nullopt.
std::string percentDecode(std::string_view text) { return *decode(text, false); }

std::optional<std::string> percentDecodeStrict(std::string_view text) { return decode(text, true); }

}  // namespace mirvolt::core
