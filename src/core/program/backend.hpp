// The one interface between the platform-neutral core and a platform backend.
//
// A backend is told to run an application built from the context; it calls back into the core
// (src/shell) for every decision: which asset answers a request, whether a bridge call is
// allowed, what the menu holds. There are two backends: GTK 3 + WebKitGTK in src/platform/gtk
// (Linux) and AppKit + WKWebView in src/platform/cocoa (macOS). CMake links exactly one of
// them, and that one defines warmUp and run.
#pragma once

#include <string>
#include <variant>

#include "core/program/context.hpp"

namespace mirvolt::core {

/// The application could not be built before its event loop started.
struct BuildFailed {
  std::string description;
};

/// The set-up step failed inside the running loop; the backend has already written its
/// "Failed to setup app: " report and stopped the loop.
struct SetupFailed {
  std::string description;
};

/// An unrecoverable error in the shell's event handling stopped the loop.
struct LoopFailed {
  std::string description;
};

using RunError = std::variant<BuildFailed, SetupFailed, LoopFailed>;

/// Starts, on a thread of the backend's own, the start-up work that needs neither the context
/// nor the main thread, so that run() finds it done (the GTK backend connects to the session
/// bus). Called once at the very start of the process; a backend may do nothing here.
void warmUp();

/// Builds the application from the context, with the shell's defaults (the program adds no
/// command handler, set-up hook, menu, tray icon or event callback), and runs its event loop on
/// the calling thread.
/// Returns only on failure: when the application quits, the backend ends the process itself
/// with the exit status the quit calls for.
RunError run(AppContext context);

}  // namespace mirvolt::core
