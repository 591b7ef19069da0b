/*
 * Rewrites a response body by scanning for the built origin and copying the text between accepted
 * matches into a new string. A response that needs no change is returned as it came.
 */
#include "check/rules/host_page_origin.hpp"

#include <string>

namespace mirvolt::core {
namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

AssetResponse withDashboardOrigin(AssetResponse response, std::string_view builtOrigin,
                                  std::string_view origin) {
  if (builtOrigin.empty() || builtOrigin == origin) return response;
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                              response.body.size());
  std::string out;
  out.reserve(body.size());
  std::size_t from = 0;
  for (std::size_t at = body.find(builtOrigin); at != std::string_view::npos;
       at = body.find(builtOrigin, at + 1)) {
    const std::size_t end = at + builtOrigin.size();
    const bool quotedBefore = at > 0 && isQuote(body[at - 1]);
    const bool ends = end < body.size() && (isQuote(body[end]) || body[end] == '#');
    // A rejected match is not copied here; its text stays in the range from `from` and goes out
    // with the next append.
    if (!quotedBefore || !ends || at < from) continue;
    out.append(body.substr(from, at - from)).append(origin);
    from = end;
  }
  // Each replacement sets `from` past a non-empty match, so zero means that none was made.
  if (from == 0) return response;
  out.append(body.substr(from));
  response.body.assign(out.begin(), out.end());
  return response;
}

}  // namespace mirvolt::core
