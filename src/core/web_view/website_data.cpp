#include "core/web_view/website_data.hpp"

#include "core/text/app_origin.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {
namespace {

std::string siteName(std::string_view name) {
  std::string lower = asciiLower(name);
  if (lower.ends_with('.')) lower.pop_back();
  return lower;
}

// Whether `host` is `domain` or below it, label by label ("app.example.com" is below
// "example.com", "badexample.com" is not).
bool isAtOrBelow(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

bool keepsWebsiteData(std::string_view recordName, std::string_view dashboardOrigin) {
  const std::string name = siteName(recordName);
  if (name.empty()) return false;
  static const std::string appHost = Url::parse(kAppOrigin).value().host;
  if (name == appHost) return true;
  const auto dashboard = Url::parse(dashboardOrigin);
  if (!dashboard) return false;
  const std::string& host = dashboard.value().host;
  if (name == host) return true;
  // An address has no domain above it; nor is a top-level label alone ("test", "com") one the
  // dashboard's data is filed under, as it would hold every site under it.
  const bool address =
      host.front() == '[' || host.find_first_not_of("0123456789.") == std::string::npos;
  return !address && name.find('.') != std::string::npos && isAtOrBelow(host, name);
}

std::string websiteDataTrace(const std::vector<std::string>& removed) {
  if (removed.empty()) return "website data: nothing to remove";
  std::string line = "website data removed for ";
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (i > 0) line += ", ";
    line += removed[i];
  }
  return line;
}

}  // namespace mirvolt::core
