#include "core/web_view/top_document.hpp"

#include "core/text/app_origin.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {

// The whole app-local origin counts, not only its root: the asset table answers any address
// that names no asset with the host page, and the bridge's scripts go into every document of
// the origin. Another host or port of the scheme is another origin and counts as a site.
bool hostPageOnTop(std::string_view committedUri) { return isAppLocalUrl(committedUri); }

bool isDashboardFrameDocument(std::string_view uri, std::string_view dashboardOrigin) {
  const std::string_view document = withoutFragment(uri);
  return document.size() == dashboardOrigin.size() + 1 && document.starts_with(dashboardOrigin) &&
         document.back() == '/';
}

OnTop onTop(std::string_view committedUri) {
  if (!hostPageOnTop(committedUri)) return {TopDocument::Other, DashboardFrame::Elsewhere};
  return {TopDocument::HostPage, DashboardFrame::AtDashboard};
}

}  // namespace mirvolt::core
