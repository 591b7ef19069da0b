#include "shell/bridge/console_line.hpp"

namespace mirvolt::shell::bridge {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The code point of a two- or three-byte UTF-8 sequence at text[i] when it is one a terminal
// acts on rather than shows: a C1 control (U+0080..U+009F) or a bidirectional embedding,
// override or isolate (U+202A..U+202E, U+2066..U+2069). Returns its length in bytes, or 0.
std::size_t terminalControlAt(std::string_view text, std::size_t i, unsigned& codePoint) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (i + 1 < text.size() && byte(0) == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f) {
    codePoint = byte(1);
    return 2;
  }
  if (i + 2 < text.size() && byte(0) == 0xe2 && (byte(1) == 0x80 || byte(1) == 0x81) &&
      (byte(2) & 0xc0) == 0x80) {
    const unsigned cp = 0x2000 | ((byte(1) & 0x3f) << 6) | (byte(2) & 0x3f);
    if ((cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069)) {
      codePoint = cp;
      return 3;
    }
  }
  return 0;
}

void appendCodePoint(std::string& out, unsigned cp) {
  out += "\\u{";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xf];
  out += '}';
}

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned cp = 0;
    if (const std::size_t length = terminalControlAt(text, i, cp)) {
      appendCodePoint(out, cp);
      i += length - 1;
      continue;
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

}  // namespace mirvolt::shell::bridge
