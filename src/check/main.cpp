// mirvolt-check ORIGIN: loads a dashboard the way Mirvolt shows it and says, check by check,
// what its authors should change. The decisions and texts are the core's
// (shell/dashboard_check.hpp); the load is check/probe.cpp; without a display it starts its own
// Xvfb (check/own_display.cpp).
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
#include "platform/gtk/console_writer.hpp"

namespace {

namespace sc = mirvolt::core::check;

constexpr int kCannotRun = 2;

void say(const std::string& line) { std::fprintf(stderr, "mirvolt-check: %s\n", line.c_str()); }

void removeTree(const std::string& folder) {
  nftw(
      folder.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        return std::remove(path) == 0 ? 0 : 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

int runChecks(const sc::RunChecks& run) {
  // GTK_THEME would hold the appearance fixed; the check shows the page in both.
  g_unsetenv("GTK_THEME");
  std::optional<mirvolt::check::OwnDisplay> display;
  const auto unset = [](const char* name) {
    const char* value = g_getenv(name);
    return !value || !*value;
  };
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    auto started = mirvolt::check::OwnDisplay::start();
    if (!started) {
      say(started.error());
      return kCannotRun;
    }
    display = std::move(started.value());
    g_setenv("DISPLAY", display->name().c_str(), TRUE);
    say("no display: started Xvfb on " + display->name());
  }
  const auto stopDisplay = [&] {
    if (display) display->stop();
  };

  // The website data goes to a folder of the check's own, never to Mirvolt's.
  GError* error = nullptr;
  gchar* made = g_dir_make_tmp("mirvolt-check-XXXXXX", &error);
  if (!made) {
    say(std::string("cannot make a temporary folder: ") + (error ? error->message : "?"));
    g_clear_error(&error);
    stopDisplay();
    return kCannotRun;
  }
  const std::string folder = made;
  g_free(made);

  int console[2];
  const int reportFd = dup(STDOUT_FILENO);
  if (reportFd < 0 || pipe(console) != 0 || dup2(console[1], STDOUT_FILENO) < 0) {
    say("cannot set up the page's console");
    removeTree(folder);
    stopDisplay();
    return kCannotRun;
  }
  close(console[1]);
  FILE* report = fdopen(reportFd, "w");

  // As in Mirvolt: a console reader that leaves does not end the program, and the shell's
  // traces go to standard error.
  mirvolt::gtk::ignoreBrokenPipe();
  mirvolt::gtk::traceToStandardError();
  if (!gtk_init_check(nullptr, nullptr)) {
    say("cannot open the display " + std::string(g_getenv("DISPLAY") ? g_getenv("DISPLAY") : ""));
    removeTree(folder);
    stopDisplay();
    return kCannotRun;
  }

  int status = kCannotRun;
  try {
    const mirvolt::core::AppContext context = mirvolt::app::generateContext();
    mirvolt::check::ProbeOptions options{run.origin, run.loadSeconds, folder, say};
    const auto seen = mirvolt::check::probeDashboard(context, options, console[0]);
    if (!seen) {
      say(seen.error());
    } else {
      const auto results = sc::evaluate(seen.value(), run.origin);
      const std::string out =
          run.json ? sc::jsonReport(run.origin, results) + "\n" : sc::textReport(results);
      std::fwrite(out.data(), 1, out.size(), report);
      std::fflush(report);
      status = sc::exitStatus(results);
    }
  } catch (const std::exception& e) {
    say(e.what());
  }
  removeTree(folder);
  stopDisplay();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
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
  // Without static destructors or exit handlers while the engine's threads may still be about.
  std::_Exit(status);
}
