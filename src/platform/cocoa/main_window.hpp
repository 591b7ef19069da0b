// The main window on macOS: an NSWindow whose content view is the web view.
#pragma once

#include <optional>
#include <string>

#include "shell/context.hpp"

namespace mirvolt::cocoa {

/// Creates and shows the window described by the record, its web view loading the root of the
/// app-local origin. Returns a description of what failed, or nothing; nothing stays on screen
/// after a failure. The window and its web view live until the process ends.
std::optional<std::string> createMainWindow(const shell::WindowConfig& record,
                                            const shell::AppContext& context);

}  // namespace mirvolt::cocoa
