/*
 * Creates the configured windows in order, skipping those not marked for creation; the first
 * failure is logged, flushed and returned, and windows already created are not undone here.
 */
#include "shell/setup.hpp"

namespace mirvolt::shell {

std::optional<SetupFailed> runSetup(const Config& config, const CreateWindow& createWindow,
                                    std::ostream& err) {
  for (const WindowConfig& window : config.app.windows) {
    if (!window.create) continue;
    if (auto failure = createWindow(window)) {
      err << "mirvolt: fatal error: Failed to setup app: " << *failure << '\n';
      err.flush();
      return SetupFailed{std::move(*failure)};
    }
  }
  return std::nullopt;
}

}  // namespace mirvolt::shell
