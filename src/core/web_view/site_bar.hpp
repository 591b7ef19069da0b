// The bar across the top of the window while a document other than the host page is shown: a
// page reached by a top-level navigation may imitate the dashboard or its sign-in, so the window
// says whose page it is and offers the way back, as a browser's app window does once it leaves
// its own site.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::core {

/// What the bar shows besides its "Back to the Dashboard" button.
struct SiteBar {
  std::string site;  ///< the shown document's host ("example.com", "example.com:8443"), or
                     ///< scheme "://" host for a scheme other than https

  friend bool operator==(const SiteBar&, const SiteBar&) = default;
};

/// The bar for the committed top-level address: none while the host page is on top, and none for
/// a document of no site (nothing committed, about:blank, which is also Mirvolt's stopped page).
/// An address the URL parser cannot read is named by its scheme alone.
[[nodiscard]] std::optional<SiteBar> siteBarFor(std::string_view committedUri);

/// A site's name as the bar shows it: shownText (core/text/shown_text.hpp) with room for the
/// longest host name, port and scheme, so a real site is never cut.
[[nodiscard]] std::string shownSite(std::string_view text);

}  // namespace mirvolt::core
