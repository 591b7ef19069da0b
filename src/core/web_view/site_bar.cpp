#include "core/web_view/site_bar.hpp"

#include <algorithm>

#include "core/text/text.hpp"
#include "core/text/url.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core {
namespace {

constexpr bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

constexpr bool isBidiFormat(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// The address without the user information of its authority ("user:password@"), which names
// no site but can be made to look like one ("https://dashboard.test@evil.example/").
std::string withoutUserInfo(std::string_view uri) {
  const auto start = uri.find("://");
  if (start == std::string_view::npos) return std::string(uri);
  const std::size_t host = start + 3;
  const std::size_t end = std::min(uri.find_first_of("/?#", host), uri.size());
  const auto at = uri.substr(host, end - host).rfind('@');
  if (at == std::string_view::npos) return std::string(uri);
  return std::string(uri.substr(0, host)) + std::string(uri.substr(host + at + 1));
}

// The site of an address, as the bar names it: the origin without "https://", which is what
// nearly every page reached is on; any other scheme stays in front, so "http://" shows.
std::string siteOf(std::string_view address) {
  // A blob: address names the origin that made it.
  if (address.starts_with("blob:")) address.remove_prefix(5);
  const std::string uri = withoutUserInfo(address);
  auto url = Url::parse(uri);
  if (!url) return uri.substr(0, uri.find(':'));
  std::string origin = url.value().origin();
  constexpr std::string_view kHttps = "https://";
  if (std::string_view(origin).starts_with(kHttps)) origin.erase(0, kHttps.size());
  return origin;
}

}  // namespace

std::string withoutControlsOrBidi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint cp = decodeUtf8(text, at);
    at += cp.length;
    if (!isControl(cp.value) && !isBidiFormat(cp.value)) appendUtf8(out, cp.value);
  }
  return out;
}

std::optional<SiteBar> siteBarFor(std::string_view committedUri) {
  if (hostPageOnTop(committedUri)) return std::nullopt;
  if (committedUri.empty() || committedUri.starts_with("about:")) return std::nullopt;
  return SiteBar{withoutControlsOrBidi(siteOf(committedUri))};
}

}  // namespace mirvolt::core
