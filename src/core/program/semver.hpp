// A semantic version (major.minor.patch[-pre][+build]), as the package facts carry it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace mirvolt::core {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;

  /// Parses a version text; fails on leading zeros, missing parts or stray characters.
  static Result<SemVer> parse(std::string_view text);
  [[nodiscard]] std::string str() const;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace mirvolt::core
