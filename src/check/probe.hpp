// The engine's side of mirvolt-check: loads the host page framing the dashboard in a real web
// view made as Mirvolt makes its own, waits for it to settle and gathers what the checks
// decide on (shell/dashboard_check.hpp).
#pragma once

#include <functional>
#include <string>

#include "check/rules/dashboard_check.hpp"
#include "core/program/context.hpp"
#include "core/result.hpp"

namespace mirvolt::check {

struct ProbeOptions {
  std::string origin;      ///< the dashboard origin to frame, already checked
  int loadSeconds = 30;    ///< how long the frame's document may take
  std::string dataFolder;  ///< a throw-away folder for the website-data store
  /// One line of progress, for standard error.
  std::function<void(const std::string&)> progress;
};

/// Runs the load on the GTK main loop (GTK must be initialised) and returns what was seen, or
/// why nothing could be loaded. The host page's console lines are read from `consoleFd`, the
/// read end of what the page writes to as its standard output.
core::Result<core::check::Observations> probeDashboard(const core::AppContext& context,
                                                       const ProbeOptions& options, int consoleFd);

}  // namespace mirvolt::check
