#include "core/web_view/site_bar.hpp"

#include <algorithm>

#include "core/text/shown_text.hpp"
#include "core/text/url.hpp"
#include "core/web_view/top_document.hpp"

namespace mirvolt::core {
namespace {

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

std::string shownSite(std::string_view text) {
  // 253 bytes of host name, a scheme and a port.
  constexpr std::size_t kLongestSite = 300;
  return shownText(text, kLongestSite);
}

std::optional<SiteBar> siteBarFor(std::string_view committedUri) {
  if (hostPageOnTop(committedUri)) return std::nullopt;
  if (committedUri.empty() || committedUri.starts_with("about:")) return std::nullopt;
  return SiteBar{shownSite(siteOf(committedUri))};
}

}  // namespace mirvolt::core
