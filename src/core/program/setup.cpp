/*
 * Makes the windows marked for creation one by one in configuration order and stops at the first
 * failure, so later windows are never attempted and those already made are left to the caller.
 */
#include "core/program/setup.hpp"

#include "core/product.hpp"

namespace mirvolt::core {

std::optional<SetupFailed> runSetup(const Config& config, const CreateWindow& createWindow,
                                    std::ostream& err) {
  for (const WindowConfig& window : config.app.windows) {
    if (!window.create) continue;
    if (const Result<void> made = createWindow(window); !made) {
      err << product::kProgramName << ": fatal error: Failed to setup app: " << made.error()
          << '\n';
      err.flush();
      return SetupFailed{made.error()};
    }
  }
  return std::nullopt;
}

}  // namespace mirvolt::core
