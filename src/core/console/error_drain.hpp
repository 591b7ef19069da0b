// Standard error as a pipe the program drains itself. The engine's processes inherit standard
// error and may write to it without end (a page can make them); were it the terminal or a log
// pipe that nobody reads, their writes would block and the pages with them. So descriptor 2
// becomes a pipe whose reader is a thread of this program: it always reads, passes the lines
// through ErrorLineFilter (error_lines.hpp) and writes what is shown to the real standard error
// only when that takes it at once (ConsoleOutput), dropping and counting what cannot wait.
#pragma once

namespace mirvolt::core {

/// Puts the drain in place: call first thing in main, before any process is started, so every
/// one inherits the pipe. Lines the drain drops because the real standard error is not being
/// read are reported, once it takes lines again, as
/// "mirvolt: N lines of standard error were dropped while it was not being read".
/// Returns false, and leaves standard error as it was, when it is closed or a pipe or thread
/// cannot be had.
bool drainStandardError();

/// Lets what was written to standard error so far, and every count that waits, reach the real
/// standard error as far as it takes them without waiting. Called as the program ends; does
/// nothing when the drain is not in place.
void flushStandardError();

}  // namespace mirvolt::core
