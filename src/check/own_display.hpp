// An X display for mirvolt-check on a machine without one: an Xvfb of its own, on a free
// display number it picks itself, stopped by its process id when the check ends.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/result.hpp"

namespace mirvolt::check {

class OwnDisplay {
 public:
  /// Starts Xvfb (1920x1080, 24 bits, no TCP) and waits for it to name its display; fails with
  /// the line to print when Xvfb is missing or does not start.
  static core::Result<OwnDisplay> start();

  [[nodiscard]] const std::string& name() const { return name_; }  ///< ":N"
  /// Stops the server; safe to call twice.
  void stop();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace mirvolt::check
