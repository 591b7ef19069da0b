// The default application menu on macOS: the core's menu model (shell/menu_model.hpp) carried
// to NSMenu, installed as the application's main menu with its window, help and services menus.
#pragma once

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::cocoa {

/// Builds the six menus in the model's building order and installs the bar, or fails with a
/// description of what failed. Call on the main thread, before the event loop runs.
core::Result<void> installDefaultMenu(const core::AppContext& context);

}  // namespace mirvolt::cocoa
