#include "core/console/console_line.hpp"

#include "core/text/text.hpp"

namespace mirvolt::core::bridge {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Whether a code point is one a terminal acts on rather than shows: a C1 control
// (U+0080..U+009F) or a bidirectional formatting character, which reorders the rest of the
// line.
bool isTerminalControl(char32_t cp) { return (cp >= 0x80 && cp <= 0x9f) || isBidiFormatting(cp); }

void appendCodePoint(std::string& out, unsigned cp) {
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xf];
  out += '}';
}

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      const CodePoint cp = decodeUtf8(text, i);
      if (cp.wellFormed && isTerminalControl(cp.value)) {
        appendCodePoint(out, static_cast<unsigned>(cp.value));
        i += cp.length - 1;
        continue;
      }
    }
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace

std::string formatConsoleLine(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    appendEscaped(out, args[i]);
  }
  return out;
}

}  // namespace mirvolt::core::bridge
