// Which of the engine's lasting website data is kept from one run to the next. The dashboard's
// own storage (its service worker, caches, IndexedDB, cookies) is its sign-in and its state, and
// the host page's is the program's; anything else a frame inside the dashboard stored (a
// tracker's cache entry, a service worker, a cookie) is gone before the next run can read it.
// The engine groups its records by site, named by host (or by the registrable domain that
// holds it), without scheme or port.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// Whether the record named `recordName` is kept: the dashboard's host, a domain above it that
/// the engine may file its data under (the dashboard at app.example.com is filed under
/// example.com), or the app-local origin's host. Compared without regard to ASCII case and a
/// final dot. Every other record, the engine's "Local files" among them, goes.
[[nodiscard]] bool keepsWebsiteData(std::string_view recordName, std::string_view dashboardOrigin);

/// The trace line of a start-up's clean-up: "website data removed for <name>, <name>" or
/// "website data: nothing to remove".
[[nodiscard]] std::string websiteDataTrace(const std::vector<std::string>& removed);

}  // namespace mirvolt::core
