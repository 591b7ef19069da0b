#include "core/bridge/dispatch.hpp"

#include <nlohmann/json.hpp>

#include "core/bridge/command.hpp"
#include "core/bridge/request.hpp"
#include "core/console/console_line.hpp"
#include "core/text/app_origin.hpp"

namespace mirvolt::core::bridge {
namespace {

// Mirvolt grants no capability, so every command of the shell's groups is refused, from any
// origin, and no application command is registered. The internal channel-data fetch is not a
// grant but a lookup, and no channel is ever opened for Mirvolt's pages.
Outcome invoke(const Invoke& call) {
  if (!parseCommandName(call.cmd).marked) return Reply{replyError(call.id, notFoundText(call.cmd))};
  if (call.cmd == kChannelFetchCommand) return Reply{replyError(call.id, "channel not found")};
  return Reply{replyError(call.id, notAllowedText(call.cmd))};
}

// The decision on a parsed request: a console line only from the app-local document, then the
// answer to a call.
Outcome decide(Result<Request> parsed, std::string_view documentUrl) {
  if (!parsed) return Drop{};
  if (auto* line = std::get_if<ConsoleLine>(&parsed.value())) {
    if (!isAppLocalUrl(documentUrl)) return Drop{};
    return WriteLine{formatConsoleLine(line->args)};
  }
  return invoke(std::get<Invoke>(parsed.value()));
}

}  // namespace

Outcome dispatch(const Session& session, std::string_view message, std::string_view documentUrl) {
  return decide(parseRequest(message, session.key), documentUrl);
}

Outcome dispatchFromCheckedSender(std::string_view message, std::string_view documentUrl) {
  return decide(parseCheckedSenderRequest(message), documentUrl);
}

std::string replyError(std::uint64_t id, std::string_view error) {
  return nlohmann::json{{"id", id}, {"ok", false}, {"error", std::string(error)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirvolt::core::bridge
