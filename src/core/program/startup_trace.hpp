// A trace of one start-up, for finding where the time goes: each step's time on CLOCK_MONOTONIC
// (the clock bench/startup.mjs spawns by) written to standard error as it happens. Off unless
// MIRVOLT_TRACE_STARTUP=1; standard output is never touched, as it carries the host page's
// console lines only.
#pragma once

#include <string>
#include <string_view>

namespace mirvolt::core::trace {

/// The environment variable that turns the trace on.
inline constexpr const char* kVariable = "MIRVOLT_TRACE_STARTUP";

/// Whether a value of the variable asks for the trace: exactly "1" does; unset, empty or any
/// other value does not.
bool requested(const char* value);

/// The line written for one step: "mirvolt: trace <nanoseconds> <step>\n".
std::string line(long long nanoseconds, std::string_view step);

/// Writes the step's line with the current time when the trace is on (the variable is read
/// once); does nothing otherwise. Safe from any thread: each line is one write.
void mark(std::string_view step);

}  // namespace mirvolt::core::trace
