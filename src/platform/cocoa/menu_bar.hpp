// The default application menu on macOS: the core's menu model (shell/menu_model.hpp) carried
// to NSMenu, installed as the application's main menu with its window, help and services menus.
#pragma once

#include <optional>
#include <string>

#include "shell/context.hpp"

namespace mirvolt::cocoa {

/// Builds the six menus in the model's building order and installs the bar. Returns a
/// description of what failed, or nothing. Call on the main thread, before the event loop runs.
std::optional<std::string> installDefaultMenu(const shell::AppContext& context);

}  // namespace mirvolt::cocoa
