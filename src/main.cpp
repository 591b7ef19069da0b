// Mirvolt's entry point. Reads no argument or file: everything it needs
// is compiled in. Start-up is in src/app/startup.cpp; from the hand-over on, the shell owns the
// process and ends it with the status the user's quit calls for.
#include <cstdlib>
#include <iostream>
#include <utility>

#include "app/generate_context.hpp"
#include "app/startup.hpp"
#include "core/console/error_drain.hpp"
#include "core/program/backend.hpp"
#include "core/program/fatal_error.hpp"
#include "core/program/startup_trace.hpp"

// The build's choices of what a dashboard may ask of the window (CMake's MIRVOLT_DASHBOARD_WINDOWS
// and MIRVOLT_DOWNLOADS), 1 or 0 from src/CMakeLists.txt.
#ifndef MIRVOLT_WITH_DASHBOARD_WINDOWS
#define MIRVOLT_WITH_DASHBOARD_WINDOWS 0
#endif
#ifndef MIRVOLT_WITH_DOWNLOADS
#define MIRVOLT_WITH_DOWNLOADS 0
#endif

int main() {
  using namespace mirvolt;
  // Standard error becomes a pipe this program drains, before any thread or process is started:
  // the engine's processes inherit it, and a reader that stops never holds them up.
  core::drainStandardError();
  // An exception that escapes a callback ends the program with one report and status 101.
  core::installFatalErrorHandler();
  core::trace::mark("main");
  core::warmUp();
  // The real steps: a pthread with the context thread's stack and name, the generated context,
  // the backend CMake linked.
  const app::StartupSteps steps{
      .runOnThread = &app::runOnPthread,
      .buildContext =
          [] {
            auto context = app::generateContext();
            if (context) {
              context.value().config.app.dashboardWindows = MIRVOLT_WITH_DASHBOARD_WINDOWS != 0;
              context.value().config.app.downloads = MIRVOLT_WITH_DOWNLOADS != 0;
              core::trace::mark("context-built");
            }
            return context;
          },
      .runShell = [](core::AppContext context) { return core::run(std::move(context)); },
  };
  const int status = app::start(steps, std::cerr);
  std::cerr.flush();
  core::flushStandardError();
  // Ends at once, without running static destructors: nothing of ours is left to release, and
  // the engine's helper processes end with their connection to this one.
  std::_Exit(status);
}
