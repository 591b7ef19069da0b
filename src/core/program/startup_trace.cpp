#include "core/program/startup_trace.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace mirvolt::core::trace {

bool requested(const char* value) { return value && std::strcmp(value, "1") == 0; }

std::string line(long long nanoseconds, std::string_view step) {
  std::string out = "mirvolt: trace ";
  out += std::to_string(nanoseconds);
  out += ' ';
  out += step;
  out += '\n';
  return out;
}

void mark(std::string_view step) {
  static const bool on = requested(std::getenv(kVariable));
  if (!on) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string text =
      line(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, step);
  // One write per line, so lines from several threads never interleave; a failed write to
  // standard error has nowhere to be reported.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace mirvolt::core::trace
