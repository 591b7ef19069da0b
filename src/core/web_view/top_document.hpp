// What a web view shows on top, told by the address of its committed top-level document: the
// host page, which frames the dashboard, or a document that replaced it. Every decision that
// depends on the host page being on top (the bridge, capture, full screen, sign-in, cookies,
// the reload target, the way back, the notices) asks here, so that they all agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace mirvolt::core {

/// The committed top-level document.
enum class TopDocument : std::uint8_t {
  HostPage,  ///< a document of the app-local origin, where every address but an asset's is
             ///< answered with the host page
  Other,     ///< a site reached by a top-level navigation, about:blank (the stopped page), or
             ///< nothing committed yet
};

/// Where the top-level document's dashboard frame is.
enum class DashboardFrame : std::uint8_t {
  AtDashboard,  ///< the host page has just started the frame at the dashboard's address
  Elsewhere,    ///< there is no dashboard frame on top: nothing to watch or retry
};

/// What is on top after a commit.
struct OnTop {
  TopDocument document = TopDocument::Other;
  DashboardFrame frame = DashboardFrame::Elsewhere;

  friend bool operator==(const OnTop&, const OnTop&) = default;
};

/// Decided by the committed top-level address ("" before the first commit).
[[nodiscard]] OnTop onTop(std::string_view committedUri);

/// Whether the committed top-level document is the host page.
[[nodiscard]] bool hostPageOnTop(std::string_view committedUri);

/// Whether a request or response is for the dashboard frame's document: the dashboard's root,
/// "/" after `dashboardOrigin`, with any fragment and no query.
[[nodiscard]] bool isDashboardFrameDocument(std::string_view uri, std::string_view dashboardOrigin);

}  // namespace mirvolt::core
