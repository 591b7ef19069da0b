// A parsed absolute URL of the hierarchical form scheme://host[:port]/path, enough for the
// addresses the configuration holds (the development server) and the origins the shell compares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace mirvolt::core {

struct Url {
  std::string scheme;  ///< lower case
  std::string host;    ///< lower case; IPv6 literals keep their brackets
  std::optional<std::uint16_t> port;
  std::string path;  ///< "/" at least
  std::string query, fragment;

  /// Parses an absolute URL; fails on anything that is not scheme://host[:port][/path][?q][#f].
  static Result<Url> parse(std::string_view text);

  /// The serialised origin: scheme "://" host, and ":" port when it is not the scheme's default.
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] std::string str() const;
};

/// The address without its fragment ("#..."), as a request for it is made.
[[nodiscard]] constexpr std::string_view withoutFragment(std::string_view url) {
  return url.substr(0, url.find('#'));
}

}  // namespace mirvolt::core
