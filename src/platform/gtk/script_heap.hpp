// The web processes' script heap sizing (core::decideScriptHeap), applied through the
// environment they inherit.
#pragma once

namespace mirvolt::gtk {

/// Sets the engine's script heap variable when the core says so. Called before any thread that
/// reads the environment starts and before the first web process.
void sizeScriptHeap();

/// Writes the choice sizeScriptHeap made as a debug line; called once the shell's debug lines
/// go to standard error (before that, GLib would write them to standard output).
void traceScriptHeap();

}  // namespace mirvolt::gtk
