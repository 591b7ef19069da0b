// Command strings: how a page names the native command it calls.
//
//   "shell:<group>|<command>"  a command of one of the shell's command groups, for example
//                              "shell:window|set_theme"; "shell:" is the group marker, "|"
//                              separates the group name from the command name. Mirvolt
//                              grants no such command: each is refused under its full string.
//   anything else              an application command, handled by the application's own
//                              command handler (Mirvolt registers none).
//
// One internal command, kChannelFetchCommand, fetches channel data for the page-side bridge;
// pages never name it themselves, and it is answered as a lookup, not refused.
#pragma once

#include <string>
#include <string_view>

namespace mirvolt::core::bridge {

inline constexpr std::string_view kGroupMarker = "shell:";
inline constexpr char kGroupSeparator = '|';
inline constexpr std::string_view kChannelFetchCommand = "shell:__channel|fetch";

/// A command string taken apart. For an unmarked string `marked` is false and `group` and
/// `name` are empty; a marked string without a separator has an empty `name`.
struct CommandName {
  bool marked = false;
  std::string_view group;
  std::string_view name;
};

/// Splits a command string; the views refer into `command`.
CommandName parseCommandName(std::string_view command);

/// "Command <command> not allowed by ACL": a group command, which Mirvolt grants none of.
std::string notAllowedText(std::string_view command);
/// "Command <command> not found": no handler for the command.
std::string notFoundText(std::string_view command);

}  // namespace mirvolt::core::bridge
