// Texts joined at compile time, for a fixed text that carries a build-time name (the product's)
// and is still a constant, as the texts without one are.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mirvolt::core {
namespace detail {

template <const std::string_view&... Parts>
struct Joined {
  static constexpr std::array<char, (Parts.size() + ... + 0)> kChars = [] {
    std::array<char, (Parts.size() + ... + 0)> chars{};
    std::size_t at = 0;
    for (std::string_view part : {Parts...})
      for (char c : part) chars[at++] = c;
    return chars;
  }();
};

}  // namespace detail

/// The parts, each a constant string_view, as one constant text.
template <const std::string_view&... Parts>
inline constexpr std::string_view kJoined{detail::Joined<Parts...>::kChars.data(),
                                          detail::Joined<Parts...>::kChars.size()};

}  // namespace mirvolt::core
