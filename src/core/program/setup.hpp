// The shell's set-up step, run once the event loop is ready: create each window the
// configuration asks for. Platform-neutral; the backend supplies how a window is made.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/program/backend.hpp"
#include "core/program/config.hpp"
#include "core/result.hpp"

namespace mirvolt::core {

/// Makes one window and its web view, or fails with a description of what failed.
using CreateWindow = std::function<Result<void>(const WindowConfig&)>;

/// Creates the configured windows in order. On the first failure writes
/// "Failed to setup app: " and the description to err and returns the failure, which the
/// backend turns into a stop of its loop.
std::optional<SetupFailed> runSetup(const Config& config, const CreateWindow& createWindow,
                                    std::ostream& err);

}  // namespace mirvolt::core
