// Bridge requests as the native side receives them from the page-side relay: one JSON text
// per message, in one of two forms.
//
//   {"kind":"invoke","key":K,"id":N,"cmd":"shell:window|set_theme","args":{...}}
//   {"kind":"console","key":K,"args":["text", ...]}
//
// K is the per-run key (shell/bridge/key.hpp), N an integer 0..2^53-1 that the page side picks
// to match the answer to its call; "args" of an invocation is an object, of a console line an
// array of strings (the page side has already formatted every argument). No other field is
// allowed. Anything else, or a text over kMaxRequestBytes or nested deeper than kMaxDepth, is
// malformed and has no effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace mirvolt::core::bridge {

/// The largest message the native side parses, in UTF-8 bytes. Theme calls and console lines
/// need far less; a cap this small keeps a flood of requests cheap to refuse.
inline constexpr std::size_t kMaxRequestBytes = 64 * 1024;
/// Room the relay needs to add the key field to a request of the page-side part.
inline constexpr std::size_t kRelayEnvelopeBytes = 256;
/// The cap the page-side part applies to its own request text, in UTF-8 bytes as well, so that
/// nothing it sends is over the native cap once the relay has added the key.
inline constexpr std::size_t kMaxPageRequestBytes = kMaxRequestBytes - kRelayEnvelopeBytes;
inline constexpr int kMaxDepth = 64;
/// The largest id a page can hand over exactly (Number.MAX_SAFE_INTEGER).
inline constexpr std::uint64_t kMaxRequestId = (std::uint64_t{1} << 53) - 1;

struct Invoke {
  std::uint64_t id = 0;
  std::string cmd;
  nlohmann::json args;  ///< always an object
};

struct ConsoleLine {
  std::vector<std::string> args;
};

using Request = std::variant<Invoke, ConsoleLine>;

/// Parses one request and checks its key against `expectedKey` (in constant time). Fails with a
/// short reason (for tests; the bridge never writes it anywhere) on any malformed form or on a
/// missing or wrong key.
Result<Request> parseRequest(std::string_view text, std::string_view expectedKey);

/// Parses one request from a sender that the backend has checked itself, where the engine
/// offers no script world of the bridge's own and so no place for a key: the same forms
/// without the "key" field; a request that carries one is malformed.
Result<Request> parseCheckedSenderRequest(std::string_view text);

}  // namespace mirvolt::core::bridge
