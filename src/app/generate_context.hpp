// Builds Mirvolt's application context from the compiled-in configuration.
#pragma once

#include "core/program/context.hpp"

namespace mirvolt::app {

/// The one producer of the application context. Throws std::runtime_error when one of its two
/// parsed values (the development-server address, the version text) does not parse.
core::AppContext generateContext();

/// The same, with the two parsed texts given, so that their failure can be tested.
core::AppContext generateContext(std::string_view devUrl, std::string_view version);

}  // namespace mirvolt::app
