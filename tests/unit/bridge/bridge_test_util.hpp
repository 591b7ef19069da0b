// Helpers shared by the bridge's unit tests: well-formed request texts and reading answers.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/bridge/dispatch.hpp"
#include "core/page_scripts/protocol.hpp"

namespace mirvolt::testing {

inline constexpr std::string_view kTestKey =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

inline std::string invokeText(std::string_view cmd, nlohmann::json args = nlohmann::json::object(),
                              std::uint64_t id = 7, std::string_view key = kTestKey) {
  return nlohmann::json{
      {"kind", core::protocol::kInvokeKind}, {"key", key}, {"id", id}, {"cmd", cmd}, {"args", args}}
      .dump();
}

inline std::string consoleText(std::vector<std::string> args, std::string_view key = kTestKey) {
  return nlohmann::json{{"kind", core::protocol::kConsoleKind}, {"key", key}, {"args", args}}
      .dump();
}

/// The error text of a Reply outcome that rejects, or "" when the outcome is anything else.
inline std::string rejection(const core::bridge::Outcome& outcome) {
  const auto* reply = std::get_if<core::bridge::Reply>(&outcome);
  if (!reply) return "";
  const auto doc = nlohmann::json::parse(reply->json);
  if (doc.at("ok") != false) return "";
  return doc.at("error").get<std::string>();
}

}  // namespace mirvolt::testing
