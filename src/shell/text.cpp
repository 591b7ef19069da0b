/*
 * Folds ASCII case and decodes percent escapes. The lenient and strict entry points share one
 * decoder, whose output is raw bytes that are not checked as UTF-8.
 */
#include "shell/text.hpp"

namespace mirvolt::shell {
namespace {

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
    // Both digits must lie inside the text, so a trailing "%4" counts as malformed; "%41" gives 4
    // * 16 + 1 = 65, the letter "A".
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
    i += 2;
  }
  return out;
}

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// Lenient decoding has no path that returns nullopt, so the result can be dereferenced directly.
std::string percentDecode(std::string_view text) { return *decode(text, false); }

std::optional<std::string> percentDecodeStrict(std::string_view text) { return decode(text, true); }

}  // namespace mirvolt::shell
