// The host page's files framing another dashboard origin than the build's. The build writes
// its origin into the host page's markup (the frame's address) and script (the origin it
// accepts messages from and posts to); mirvolt-check serves the same files with the origin it
// was given in those places, so the page it loads is the page Mirvolt shows, but for that
// origin.
#pragma once

#include <string_view>

#include "core/assets/asset_resolver.hpp"

namespace mirvolt::core {

/// The response with every quoted occurrence of `builtOrigin` in its body (the origin
/// directly after a quote and followed by a quote or "#") replaced by `origin`, and nothing
/// else touched. Both are serialised https origins, so a longer origin that merely starts with
/// the built one ("https://a.test:1" in "https://a.test:10") is never matched.
[[nodiscard]] AssetResponse withDashboardOrigin(AssetResponse response,
                                                std::string_view builtOrigin,
                                                std::string_view origin);

}  // namespace mirvolt::core
