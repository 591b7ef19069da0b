// Small text helpers the core shares: ASCII case folding and percent-decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::shell {

/// The text with A-Z folded to a-z; other bytes unchanged (never locale-dependent).
std::string asciiLower(std::string_view text);

/// "%XX" with two hex digits becomes that byte; any other "%" stays as it is.
std::string percentDecode(std::string_view text);

/// The same, but a "%" without two hex digits after it, or an escape of the NUL byte, fails.
std::optional<std::string> percentDecodeStrict(std::string_view text);

}  // namespace mirvolt::shell
