#include "core/bridge/dispatch.hpp"

#include <algorithm>

#include "core/bridge/command.hpp"
#include "core/bridge/key.hpp"
#include "core/bridge/request.hpp"
#include "core/console/console_line.hpp"

namespace mirvolt::core::bridge {
namespace {

// The window label a theme command acts on: absent, null or empty means the requesting window.
std::variant<std::string, Reply> targetWindow(const Session& s, const Invoke& call) {
  const auto it = call.args.find("label");
  if (it == call.args.end() || it->is_null()) return std::string(s.windowLabel);
  if (!it->is_string()) return Reply{replyError(call.id, "invalid args: label must be a string")};
  const std::string& label = it->get_ref<const std::string&>();
  if (label.empty()) return std::string(s.windowLabel);
  if (std::find(s.windowLabels.begin(), s.windowLabels.end(), label) == s.windowLabels.end())
    return Reply{replyError(call.id, "window not found")};
  return label;
}

Outcome windowCommand(const Session& s, const Invoke& call, std::string_view name) {
  if (name != "set_theme" && name != "theme")
    return Reply{replyError(call.id, notFoundText(call.cmd))};
  auto target = targetWindow(s, call);
  if (auto* reply = std::get_if<Reply>(&target)) return std::move(*reply);
  std::string label = std::get<std::string>(std::move(target));
  if (name == "theme") return Perform{call.id, QueryTheme{std::move(label)}};

  AppTheme theme = AppTheme::System;
  const auto value = call.args.find("value");
  if (value != call.args.end() && !value->is_null()) {
    if (*value == "dark")
      theme = AppTheme::Dark;
    else if (*value == "light")
      theme = AppTheme::Light;
    else
      return Reply{replyError(call.id, "invalid args: value must be \"dark\", \"light\" or null")};
  }
  return Perform{call.id, SetAppTheme{std::move(label), theme}};
}

Outcome invoke(const Session& s, const Invoke& call, const RequestOrigin& origin) {
  const CommandName name = parseCommandName(call.cmd);
  if (!name.marked) {
    // The application-command check is off in Mirvolt's table; with it on, an application
    // command would need a grant like a group command. Either way none is registered.
    if (s.table->checkApplicationCommands &&
        allowingEntries(*s.table, {call.cmd, s.windowLabel, s.webviewLabel, origin}).empty())
      return Reply{replyError(call.id, notAllowedText(call.cmd))};
    return Reply{replyError(call.id, notFoundText(call.cmd))};
  }
  if (call.cmd == kChannelFetchCommand) {
    // The shell opens no channel for Mirvolt's pages, so no id names one.
    return Reply{replyError(call.id, "channel not found")};
  }
  if (allowingEntries(*s.table, {call.cmd, s.windowLabel, s.webviewLabel, origin}).empty())
    return Reply{replyError(call.id, notAllowedText(call.cmd))};
  if (name.group == "window") return windowCommand(s, call, name.name);
  return Reply{replyError(call.id, notFoundText(call.cmd))};
}

// The decision on a parsed request: the origin classed from the document address, then the
// console line or the gate.
Outcome decide(const Session& session, Result<Request> parsed, std::string_view documentUrl) {
  if (!parsed) return Drop{};
  const RequestOrigin origin = classifyOrigin(documentUrl);
  if (auto* line = std::get_if<ConsoleLine>(&parsed.value())) {
    if (!std::holds_alternative<AppLocalOrigin>(origin)) return Drop{};
    return WriteLine{formatConsoleLine(line->args)};
  }
  return invoke(session, std::get<Invoke>(parsed.value()), origin);
}

}  // namespace

Session singleWindowSession(const PermissionTable& table, std::string_view windowLabel) {
  return Session{bridgeKey(), &table, windowLabel, windowLabel, {std::string(windowLabel)}};
}

Outcome dispatch(const Session& session, std::string_view message, std::string_view documentUrl) {
  return decide(session, parseRequest(message, session.key), documentUrl);
}

Outcome dispatchFromCheckedSender(const Session& session, std::string_view message,
                                  std::string_view documentUrl) {
  return decide(session, parseCheckedSenderRequest(message), documentUrl);
}

std::string replyOk(std::uint64_t id, const nlohmann::json& value) {
  return nlohmann::json{{"id", id}, {"ok", true}, {"value", value}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string replyError(std::uint64_t id, std::string_view error) {
  return nlohmann::json{{"id", id}, {"ok", false}, {"error", std::string(error)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirvolt::core::bridge
