// Console lines: every console.log call of the host page becomes one line on standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core::bridge {

/// Joins the already formatted arguments with one space and escapes control characters so the
/// result is exactly one line: "\n", "\r" and "\t" become those two-character escapes, every
/// other byte below 0x20 and 0x7f becomes "\xNN" (lower-case hex), and a C1 control or a
/// bidirectional formatting character (isBidiFormatting) becomes "\u{XXXX}", so the line
/// cannot change how a terminal shows it or the others. A backslash stays as it is. No newline
/// is appended.
std::string formatConsoleLine(const std::vector<std::string>& args);

}  // namespace mirvolt::core::bridge
