// Builds Mirvolt's application context from the compiled-in configuration.
#pragma once

#include <string_view>

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::app {

/// The one producer of the application context. Fails when one of its two parsed values (the
/// development-server address, the version text) does not parse.
core::Result<core::AppContext> generateContext();

/// The same, with the two parsed texts given, so that their failure can be tested.
core::Result<core::AppContext> generateContext(std::string_view devUrl, std::string_view version);

}  // namespace mirvolt::app
