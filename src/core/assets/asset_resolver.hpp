// Answers requests on the app-local origin from the asset table: URL in, {status, headers,
// body} out. Pure and platform-neutral; a backend only adapts the response to its web view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/asset_table.hpp"

namespace mirvolt::core {

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct AssetResponse {
  int status = 200;
  std::vector<HttpHeader> headers;  ///< in the order they are sent
  std::vector<std::uint8_t> body;
};

/// The page path a request URL names: the URL cut at its first "?" or "#"; the app-local
/// origin removed (a URL on any other origin names the empty path); one trailing "/" removed;
/// percent-decoded, with bytes that are not valid UTF-8 replaced by U+FFFD; an empty path
/// becomes "index.html", otherwise one leading "/" is removed.
[[nodiscard]] std::string requestPagePath(std::string_view url);

/// The response to one request on the app-local origin. The page path's candidate keys are
/// tried in order ("/"+path, +".html", +"/index.html", then "/index.html"); the first one the
/// table decodes answers with status 200, an "Access-Control-Allow-Origin" header naming the
/// app-local origin and a "Content-Type" header. `csp`, when given, adds a
/// "Content-Security-Policy" header to HTML pages with the page's hashes added. When even
/// "/index.html" is absent the answer is status 500, "text/plain", "asset not found: <path>".
/// The body is the decoded content itself, moved out of the table's lookup. A URL that is not
/// on the app-local origin (another host or port on the scheme) is answered status 404,
/// "text/plain", "not found", with no CORS header.
[[nodiscard]] AssetResponse resolveAssetRequest(std::string_view url, const AssetTable& table,
                                                std::optional<std::string_view> csp = std::nullopt);

/// A content security policy with hash sources added: script hashes to "script-src", style
/// hashes to "style-src". A directive the policy lacks is created from "default-src" when the
/// policy has one; a policy restricting neither kind gets no directive for it, since adding one
/// would block what the policy allows. Directives are rejoined with "; ".
[[nodiscard]] std::string addCspHashes(std::string_view policy, const std::vector<CspHash>& hashes);

}  // namespace mirvolt::core
