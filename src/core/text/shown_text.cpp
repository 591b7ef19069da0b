#include "core/text/shown_text.hpp"

#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string shownText(std::string_view text, std::size_t maxBytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint c = decodeUtf8(text, i);
    if (!c.wellFormed)
      out += kReplacement;
    else if (isControl(c.value))
      out += ' ';
    else if (!isBidiFormatting(c.value))
      out += text.substr(i, c.length);
    i += c.length;
  }
  if (out.size() > maxBytes) {
    std::size_t cut = maxBytes;
    // Never cut a UTF-8 sequence in two: step back to the start of the one at the limit.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0U) == 0x80U) --cut;
    out.resize(cut);
    out += "...";
  }
  return out;
}

std::string shownName(std::string_view name) {
  constexpr std::size_t kMax = 60;
  return shownText(name, kMax);
}

}  // namespace mirvolt::core
