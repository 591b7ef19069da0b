// The one report a fatal error leaves: an exception that escapes an event callback (a bridge
// handler, the scheme handler, a signal) would otherwise end the process through the runtime's
// abort, with status 134 and no word of what went wrong.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace mirvolt::core {

/// The exit status of every failure the program reports.
inline constexpr int kFatalErrorStatus = 101;

/// The report line for a fatal error (no newline): "mirvolt: fatal error: " and the text.
[[nodiscard]] std::string fatalErrorLine(std::string_view what);

/// The report line for the exception being handled (std::current_exception()): its what() for a
/// standard exception, "unknown error" for anything else, and a line of its own when the
/// runtime ended the program with no exception at all.
[[nodiscard]] std::string fatalErrorLine(const std::exception_ptr& current);

/// Writes the line and a newline to standard error without allocating further, and ends the
/// process at once with kFatalErrorStatus. Safe to call from any thread.
[[noreturn]] void dieWithFatalError(std::string_view line);

/// Makes std::terminate write the report of the exception that caused it and exit with
/// kFatalErrorStatus. Installed once, first thing in main.
void installFatalErrorHandler();

}  // namespace mirvolt::core
