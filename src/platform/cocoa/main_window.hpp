// The main window on macOS: an NSWindow whose content view is the web view.
#pragma once

#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::cocoa {

/// Creates and shows the window described by the record, its web view loading the root of the
/// app-local origin, or fails with a description of what failed; nothing stays on screen after
/// a failure. The window and its web view live until the process ends.
core::Result<void> createMainWindow(const core::WindowConfig& record,
                                    const core::AppContext& context);

}  // namespace mirvolt::cocoa
