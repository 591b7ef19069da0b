#include "core/bridge/command.hpp"

namespace mirvolt::core::bridge {

CommandName parseCommandName(std::string_view command) {
  if (!command.starts_with(kGroupMarker)) return {};
  const std::string_view rest = command.substr(kGroupMarker.size());
  const std::size_t bar = rest.find(kGroupSeparator);
  if (bar == std::string_view::npos) return {true, rest, {}};
  return {true, rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string notAllowedText(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string notFoundText(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace mirvolt::core::bridge
