// A request on the app-local origin answered under the application's own configuration: the
// one answer every backend's scheme handler and the readiness check's probe give.
#pragma once

#include <string_view>

#include "core/assets/asset_resolver.hpp"
#include "core/program/context.hpp"

namespace mirvolt::core {

/// resolveAssetRequest on the context's asset table, with the configured content security
/// policy (app.security.csp) on its HTML pages when the configuration names one.
[[nodiscard]] AssetResponse appAssetAnswer(const AppContext& context, std::string_view url);

}  // namespace mirvolt::core
