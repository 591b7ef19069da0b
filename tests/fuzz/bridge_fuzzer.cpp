// libFuzzer target: one bridge message through the request parser and the dispatcher, keyed and
// from a sender the backend vouches for (no key), from the app-local origin and from a remote
// one. The first byte picks the case; the rest is the message. A second form wraps the bytes as
// the fields of an otherwise valid request so the fuzzer gets past the key check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/bridge/dispatch.hpp"
#include "core/bridge/request.hpp"

namespace {

constexpr std::string_view kKey =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The dispatcher as the backend calls it: keyed, or from a checked sender without a key.
mirvolt::core::bridge::Outcome dispatch(bool checkedSender, std::string_view message,
                                        std::string_view url) {
  if (checkedSender) return mirvolt::core::bridge::dispatchFromCheckedSender(message, url);
  return mirvolt::core::bridge::dispatch(mirvolt::core::bridge::Session{kKey}, message, url);
}

void check(const mirvolt::core::bridge::Outcome& outcome) {
  // Every answer must be valid JSON with the fields the relay reads.
  if (const auto* reply = std::get_if<mirvolt::core::bridge::Reply>(&outcome)) {
    const auto doc = nlohmann::json::parse(reply->json);
    if (!doc.contains("id") || !doc.contains("ok")) __builtin_trap();
  }
  if (const auto* line = std::get_if<mirvolt::core::bridge::WriteLine>(&outcome)) {
    for (char c : line->line)
      if (c == '\n' || c == '\r') __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool checkedSender = (mode & 1) != 0;
  const std::string_view url =
      (mode & 2) ? "https://dashboard.test:48443/" : "mirvolt://localhost/";

  if ((mode & 4) == 0) {
    check(dispatch(checkedSender, rest, url));
    return 0;
  }
  // Bytes as the command and a JSON args text inside a request with the right key (none for a
  // checked sender).
  const std::size_t cut = rest.find('\n');
  const std::string_view cmd = rest.substr(0, cut);
  const std::string_view args = cut == std::string_view::npos ? "{}" : rest.substr(cut + 1);
  std::string message = "{\"kind\":\"";
  message += (mode & 8) ? "console" : "invoke";
  if (!checkedSender) {
    message += "\",\"key\":\"";
    message += kKey;
  }
  message += (mode & 8) ? "\",\"args\":"
                        : "\",\"id\":1,\"cmd\":" +
                              nlohmann::json(std::string(cmd))
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                              ",\"args\":";
  message += args;
  message += "}";
  check(dispatch(checkedSender, message, url));
  return 0;
}
