// What the window may show of a text a page chose (a download's name, a response header): one
// line of well-formed UTF-8 that nothing in it can reorder or break, so the user reads the
// characters in the order they come.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvolt::core {

/// The text fit for one line of the window: each ill-formed UTF-8 sequence becomes U+FFFD, each
/// control character (below U+0020, U+007F, U+0080 to U+009F) a space, and the bidirectional
/// formatting characters (isBidiFormatting) are dropped. Longer than `maxBytes` bytes, it is
/// cut there, never inside a character, and "..." follows.
[[nodiscard]] std::string shownText(std::string_view text, std::size_t maxBytes);

/// A name a page chose (a download's suggested file name) as the window shows it: shownText
/// with at most 60 bytes. Empty when the name held nothing that can be shown.
[[nodiscard]] std::string shownName(std::string_view name);

}  // namespace mirvolt::core
