// The app-local origin (mirvolt://localhost): the custom scheme that serves the asset table.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "core/assets/asset_resolver.hpp"
#include "core/program/context.hpp"

namespace mirvolt::gtk {

/// Registers the app-local scheme on the web context, answered from the context's asset table.
/// The context outlives the web context (the shell owns it for the life of the process).
void installAppScheme(WebKitWebContext* webContext, const core::AppContext& context);

/// The answer to one request on the app-local origin, from its URL.
using AssetAnswer = std::function<core::AssetResponse(std::string_view url)>;

/// The same scheme answered by `answer`, which the web context keeps for its lifetime.
void installAppScheme(WebKitWebContext* webContext, AssetAnswer answer);

}  // namespace mirvolt::gtk
