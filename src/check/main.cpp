// mirvolt-check ORIGIN: loads a dashboard the way Mirvolt shows it and says, check by check,
// what its authors should change. The decisions and texts are the check's own rules
// (check/rules/dashboard_check.hpp); the load is check/probe.cpp; without a display it starts its
// own Xvfb (check/own_display.cpp). Every failure to run the checks is a Result, which ends in
// one line on standard error and status 2.
//
// Standard output carries the report only. The host page writes its console lines to standard
// output, as in Mirvolt; here that is a pipe the probe reads them from, and the report goes to
// the original standard output.
#include <ftw.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/generate_context.hpp"
#include "check/own_display.hpp"
#include "check/probe.hpp"
#include "check/rules/dashboard_check.hpp"
#include "core/console/error_drain.hpp"
#include "core/product.hpp"
#include "platform/gtk/console_writer.hpp"
#include "platform/gtk/gerror_result.hpp"

namespace {

namespace sc = mirvolt::core::check;
using mirvolt::core::Error;
using mirvolt::core::Result;

constexpr int kCannotRun = 2;

// Progress lines start with the program's name: mirvolt-check, or a branded build's NAME-check.
void say(const std::string& line) {
  std::fprintf(stderr, "%s-check: %s\n", std::string(mirvolt::core::product::kProgramName).c_str(),
               line.c_str());
}

void removeTree(const std::string& folder) {
  nftw(
      folder.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        return std::remove(path) == 0 ? 0 : 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// What the check sets up for itself, undone when it ends in the reverse order: its own Xvfb
// when there is no display, and the folder its website data goes to, never Mirvolt's.
struct Surroundings {
  std::optional<mirvolt::check::OwnDisplay> display;
  std::optional<std::string> dataFolder;

  Surroundings() = default;
  Surroundings(const Surroundings&) = delete;
  Surroundings& operator=(const Surroundings&) = delete;
  ~Surroundings() {
    if (dataFolder) removeTree(*dataFolder);
    if (display) display->stop();
  }
};

bool unset(const char* name) {
  const char* value = g_getenv(name);
  return !value || !*value;
}

// Loads the dashboard and writes the report to `report`: the report's exit status, or the line
// that says why the checks could not run.
Result<int> checkDashboard(const sc::RunChecks& run, Surroundings& own) {
  // GTK_THEME would hold the appearance fixed; the check shows the page in both.
  g_unsetenv("GTK_THEME");
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    MIRVOLT_TRY(own.display, mirvolt::check::OwnDisplay::start());
    g_setenv("DISPLAY", own.display->name().c_str(), TRUE);
    say("no display: started Xvfb on " + own.display->name());
  }

  const auto made = mirvolt::gtk::withGError(
      [](GError** error) { return g_dir_make_tmp("mirvolt-check-XXXXXX", error); });
  if (!made || !made.value())
    return Error{"cannot make a temporary folder: " + (made ? std::string("?") : made.error())};
  own.dataFolder = made.value();
  g_free(made.value());

  int console[2];
  const int reportFd = dup(STDOUT_FILENO);
  if (reportFd < 0 || pipe(console) != 0 || dup2(console[1], STDOUT_FILENO) < 0)
    return Error{"cannot set up the page's console"};
  close(console[1]);
  FILE* report = fdopen(reportFd, "w");

  // As in Mirvolt: a console reader that leaves does not end the program, and the shell's
  // traces go to standard error.
  mirvolt::gtk::ignoreBrokenPipe();
  mirvolt::gtk::traceToStandardError();
  if (!gtk_init_check(nullptr, nullptr))
    return Error{"cannot open the display " +
                 std::string(g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "")};

  MIRVOLT_TRY(const mirvolt::core::AppContext context, mirvolt::app::generateContext());
  mirvolt::check::ProbeOptions options{run.origin, run.loadSeconds, *own.dataFolder, say};
  MIRVOLT_TRY(const auto seen, mirvolt::check::probeDashboard(context, options, console[0]));
  const auto results = sc::evaluate(seen, run.origin);
  const std::string out =
      run.json ? sc::jsonReport(run.origin, results) + "\n" : sc::textReport(results);
  std::fwrite(out.data(), 1, out.size(), report);
  std::fflush(report);
  return sc::exitStatus(results);
}

// What a library throws on the way (an allocation that fails) ends the check here, as a failure
// to run it.
int runChecks(const sc::RunChecks& run) {
  Surroundings own;
  Result<int> status = Error{""};
  try {
    status = checkDashboard(run, own);
  } catch (const std::exception& e) {
    status = Error{e.what()};
  }
  if (!status) {
    say(status.error());
    return kCannotRun;
  }
  return status.value();
}

}  // namespace

int main(int argc, char** argv) {
  // As in Mirvolt: the engine's processes write to a standard error this program drains, so a
  // reader that stops, or a page that makes them write without end, never holds up the load.
  mirvolt::core::drainStandardError();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const sc::Command command = sc::parseArguments(args);
  int status = 0;
  if (std::holds_alternative<sc::ShowHelp>(command)) {
    std::fputs(sc::helpText().c_str(), stdout);
  } else if (const auto* usage = std::get_if<sc::UsageError>(&command)) {
    say(usage->message);
    status = 2;
  } else {
    status = runChecks(std::get<sc::RunChecks>(command));
  }
  std::fflush(nullptr);
  mirvolt::core::flushStandardError();
  // Without static destructors or exit handlers while the engine's threads may still be about.
  std::_Exit(status);
}
