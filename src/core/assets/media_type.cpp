// Sniffing follows the WHATWG MIME sniffing standard's "identify an unknown MIME type"
// algorithm with scriptable types allowed (HTML and XML are recognised), over the first
// kSniffLength bytes. Every pattern is checked with explicit bounds; nothing here allocates.
#include "core/assets/media_type.hpp"

#include <algorithm>
#include <array>

#include "core/text/text.hpp"

namespace mirvolt::core {
namespace {

using namespace std::string_view_literals;

using Bytes = std::span<const std::uint8_t>;

constexpr bool isWhitespace(std::uint8_t b) {
  return b == 0x09 || b == 0x0a || b == 0x0c || b == 0x0d || b == 0x20;
}
constexpr bool isTagTerminator(std::uint8_t b) { return b == 0x20 || b == 0x3e; }
constexpr std::uint8_t asciiUpper(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 0x20) : b;
}

// Whether the bytes of `text` occur at `at`.
bool matchesAt(Bytes data, std::size_t at, std::string_view text) {
  if (at > data.size() || data.size() - at < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (data[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

// The HTML tags that mark a document when they open it, after leading whitespace and before a
// space or ">"; matched case-insensitively (the texts here are upper case).
// clang-format off
constexpr std::array<std::string_view, 17> kHtmlTags = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV",  "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR",   "<P",    "<!--"};
// clang-format on

std::optional<std::string_view> sniffScriptable(Bytes data) {
  std::size_t start = 0;
  while (start < data.size() && isWhitespace(data[start])) ++start;
  for (const std::string_view tag : kHtmlTags) {
    if (data.size() - start <= tag.size()) continue;  // a terminator must follow the tag
    bool same = true;
    for (std::size_t i = 0; i < tag.size() && same; ++i)
      same = asciiUpper(data[start + i]) == static_cast<std::uint8_t>(tag[i]);
    if (same && isTagTerminator(data[start + tag.size()])) return "text/html";
  }
  if (matchesAt(data, start, "<?xml")) return "text/xml";
  if (matchesAt(data, 0, "%PDF-")) return "application/pdf";
  return std::nullopt;
}

std::optional<std::string_view> sniffTextMarks(Bytes data) {
  if (data.size() >= 2 &&
      ((data[0] == 0xfe && data[1] == 0xff) || (data[0] == 0xff && data[1] == 0xfe)))
    return "text/plain";  // UTF-16 byte order marks
  if (data.size() >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
    return "text/plain";
  return std::nullopt;
}

// Signatures at the start of the content, in the standard's order (images, audio and video,
// fonts, archives). A second part, when present, must follow at byte 8 (RIFF and IFF files
// name their kind after a 4-byte size).
struct Signature {
  std::string_view at0;
  std::string_view at8;
  std::string_view type;
};
constexpr std::array<Signature, 25> kSignatures = {{
    {"\0\0\x01\0"sv, {}, "image/x-icon"},
    {"\0\0\x02\0"sv, {}, "image/x-icon"},
    {"BM", {}, "image/bmp"},
    {"GIF87a", {}, "image/gif"},
    {"GIF89a", {}, "image/gif"},
    {"RIFF", "WEBPVP", "image/webp"},
    {"\x89PNG\r\n\x1a\n", {}, "image/png"},
    {"\xff\xd8\xff", {}, "image/jpeg"},
    {"FORM", "AIFF", "audio/aiff"},
    {"ID3", {}, "audio/mpeg"},
    {"OggS\0"sv, {}, "application/ogg"},
    {"MThd\0\0\0\x06"sv, {}, "audio/midi"},
    {"RIFF", "AVI ", "video/avi"},
    {"RIFF", "WAVE", "audio/wave"},
    {"\0\x01\0\0"sv, {}, "font/ttf"},
    {"OTTO", {}, "font/otf"},
    {"ttcf", {}, "font/collection"},
    {"wOFF", {}, "font/woff"},
    {"wOF2", {}, "font/woff2"},
    {"\x1f\x8b\x08", {}, "application/x-gzip"},
    {"PK\x03\x04", {}, "application/zip"},
    {"Rar!\x1a\x07\0"sv, {}, "application/x-rar-compressed"},
    {"Rar!\x1a\x07\x01\0"sv, {}, "application/x-rar-compressed"},
    {"\0asm"sv, {}, "application/wasm"},
    {"%!PS-Adobe-", {}, "application/postscript"},
}};

std::uint32_t bigEndian32(Bytes data, std::size_t at) {
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// An ISO base media file whose major or a compatible brand begins with "mp4".
bool isMp4(Bytes data) {
  if (data.size() < 12) return false;
  const std::uint32_t boxSize = bigEndian32(data, 0);
  if (boxSize < 12 || boxSize > data.size() || boxSize % 4 != 0) return false;
  if (!matchesAt(data, 4, "ftyp")) return false;
  if (matchesAt(data, 8, "mp4")) return true;
  for (std::size_t at = 16; at + 3 <= boxSize; at += 4)
    if (matchesAt(data, at, "mp4")) return true;
  return false;
}

// An EBML document whose DocType element (0x42 0x82) names "webm" within the header's first
// 38 bytes.
bool isWebm(Bytes data) {
  if (data.size() < 4 || !matchesAt(data, 0, "\x1a\x45\xdf\xa3")) return false;
  for (std::size_t at = 4; at + 1 < data.size() && at < 38; ++at) {
    if (data[at] != 0x42 || data[at + 1] != 0x82) continue;
    std::size_t next = at + 2;
    if (next >= data.size()) return false;
    // The element's size is a variable-length integer: its first byte's leading zeros plus one
    // give its length.
    std::size_t length = 1;
    for (std::uint8_t mask = 0x80; mask != 0 && (data[next] & mask) == 0; mask >>= 1) ++length;
    next += length;
    return matchesAt(data, next, "webm");
  }
  return false;
}

std::optional<std::string_view> sniffBinary(Bytes data) {
  for (const Signature& s : kSignatures)
    if (matchesAt(data, 0, s.at0) && (s.at8.empty() || matchesAt(data, 8, s.at8))) return s.type;
  if (isMp4(data)) return "video/mp4";
  if (isWebm(data)) return "video/webm";
  // The embedded-OpenType font marks itself with "LP" at bytes 34 and 35.
  if (data.size() >= 36 && data[34] == 'L' && data[35] == 'P')
    return "application/vnd.ms-fontobject";
  return std::nullopt;
}

// The control bytes that mark content as binary: all below 0x20 except tab, line feed, form
// feed, carriage return and escape. A table, since every byte of the header is looked up.
constexpr std::array<bool, 256> kBinaryBytes = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 0x20; ++b)
    table[b] = b != 0x09 && b != 0x0a && b != 0x0c && b != 0x0d && b != 0x1b;
  return table;
}();

struct Extension {
  std::string_view ext;  // lower case
  std::string_view type;
};
constexpr std::array<Extension, 43> kExtensions = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"xhtml", "application/xhtml+xml"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"md", "text/markdown"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"apng", "image/apng"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"wasm", "application/wasm"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"eot", "application/vnd.ms-fontobject"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"mp4", "video/mp4"},
    {"m4a", "audio/mp4"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"opus", "audio/opus"},
    {"wav", "audio/wav"},
    {"flac", "audio/flac"},
}};

}  // namespace

std::optional<std::string_view> sniffMediaType(std::span<const std::uint8_t> content) {
  const Bytes header = content.first(std::min(content.size(), kSniffLength));
  if (auto type = sniffScriptable(header)) return type;
  if (auto type = sniffTextMarks(header)) return type;
  if (auto type = sniffBinary(header)) return type;
  if (std::none_of(header.begin(), header.end(), [](std::uint8_t b) { return kBinaryBytes[b]; }))
    return "text/plain";
  return std::nullopt;
}

std::optional<std::string_view> mediaTypeForExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = segment.substr(dot + 1);
  for (const Extension& e : kExtensions) {
    if (e.ext.size() != ext.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ext.size() && same; ++i) same = asciiLower(ext[i]) == e.ext[i];
    if (same) return e.type;
  }
  return std::nullopt;
}

std::string_view responseMediaType(std::string_view pagePath,
                                   std::span<const std::uint8_t> content) {
  if (pagePath.ends_with(".svg")) return "image/svg+xml";
  const auto sniffed = sniffMediaType(content);
  if (sniffed && *sniffed != "text/plain") return *sniffed;
  return mediaTypeForExtension(pagePath).value_or("text/html");
}

}  // namespace mirvolt::core
