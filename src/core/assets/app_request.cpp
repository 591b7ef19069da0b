#include "core/assets/app_request.hpp"

#include <optional>
#include <string>

namespace mirvolt::core {

AssetResponse appAssetAnswer(const AppContext& context, std::string_view url) {
  const std::optional<std::string>& csp = context.config.app.security.csp;
  return resolveAssetRequest(url, context.assets,
                             csp ? std::optional<std::string_view>(*csp) : std::nullopt);
}

}  // namespace mirvolt::core
