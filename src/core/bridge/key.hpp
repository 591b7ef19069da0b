// The bridge's per-run key. The native side makes it once per process from the operating
// system's random generator and puts it only into the text of the page-side relay script, which
// runs in the bridge's own script world of top-level documents; every request must carry it.
// It is never logged or stored.
#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace mirvolt::core::bridge {

/// The placeholder in the relay script's text that the key replaces.
inline constexpr std::string_view kKeyPlaceholder = "__MIRVOLT_BRIDGE_KEY__";

/// The process's key: 32 random bytes (256 bits) as 64 lower-case hex digits, made on first use
/// (thread-safe). Fails, on every call, when the system generator was unavailable.
Result<std::string_view> bridgeKey();

/// Lower-case hex of random bytes from the system generator (getentropy, else /dev/urandom).
Result<std::string> randomHex(std::size_t bytes);

/// Compares two keys in time that depends only on their lengths.
bool keysEqual(std::string_view a, std::string_view b);

}  // namespace mirvolt::core::bridge
