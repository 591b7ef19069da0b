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

/// A page-chosen text fit for one line of the window's own chrome: control characters (C0, DEL,
/// C1) and bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A to U+202E,
/// U+2066 to U+2069) dropped, ill-formed UTF-8 replaced by U+FFFD.
[[nodiscard]] std::string withoutControlsOrBidi(std::string_view text);

}  // namespace mirvolt::core
