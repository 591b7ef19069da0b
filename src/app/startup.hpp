// Start-up: the program's own native control flow, from main to the hand-over to the shell.
//
// Every step that can fail is reached through StartupSteps, so that tests can make each one
// fail; the production steps (in src/main.cpp) take no input from the user's side at all.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/program/backend.hpp"
#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::app {

struct ThreadSpec {
  std::string_view name;
  std::size_t stackBytes;
};

/// The context-building thread: its name (Linux keeps 15 characters) and its fixed stack.
inline constexpr ThreadSpec kContextThread{"gen-app-context", 8u * 1024u * 1024u};

struct StartupSteps {
  /// Runs body on a new thread made as described and waits for it to end. Fails with the
  /// system's reason when the thread cannot be created.
  std::function<core::Result<void>(const ThreadSpec&, const std::function<void()>& body)>
      runOnThread;
  /// Builds the application context, or fails with the reason.
  std::function<core::Result<core::AppContext>()> buildContext;
  /// Runs the shell; returns only on failure.
  std::function<core::RunError(core::AppContext)> runShell;
};

/// Start-up in its fixed order. Returns the process's exit status: 101 after any failure, with
/// the failure's report written to err.
int start(const StartupSteps& steps, std::ostream& err);

/// Runs body on a pthread with the given stack size and name, and joins it.
core::Result<void> runOnPthread(const ThreadSpec& wanted, const std::function<void()>& body);

}  // namespace mirvolt::app
