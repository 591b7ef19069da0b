/*
 * Reads a semantic version from text and writes it back in the same form. Parsing cuts optional
 * parts off the end, the build and then the pre-release, until three dotted numbers must remain.
 * Any failure gives one error quoting the whole text.
 */
#include "core/program/semver.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace mirvolt::core {
namespace {

bool parseNumber(std::string_view s, std::uint64_t& out) {
  // from_chars would accept leading zeros: "0" passes here, "01" does not.
  if (s.empty() || (s.size() > 1 && s.front() == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size();
}

bool validIdentifiers(std::string_view s, bool numericNoLeadingZero) {
  if (s.empty()) return false;
  std::size_t start = 0;
  // With <=, a trailing dot still yields its empty last part: for "rc." start reaches 3, the size,
  // and the text is refused.
  while (start <= s.size()) {
    const auto dot = std::min(s.find('.', start), s.size());
    const auto part = s.substr(start, dot - start);
    if (part.empty()) return false;
    if (!std::all_of(part.begin(), part.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-'; }))
      return false;
    const bool numeric =
        std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); });
    if (numericNoLeadingZero && numeric && part.size() > 1 && part.front() == '0') return false;
    start = dot + 1;
  }
  return true;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  const Error bad{"invalid semantic version \"" + std::string(text) + "\""};
  SemVer v;
  std::string_view core = text;
  // The build goes first because it may hold a dash: "1.0.0+a-b" has no pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = core.substr(plus + 1);
    if (!validIdentifiers(v.build, false)) return bad;
    core = core.substr(0, plus);
  }
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = core.substr(dash + 1);
    if (!validIdentifiers(v.pre, true)) return bad;
    core = core.substr(0, dash);
  }
  const auto d1 = core.find('.');
  // Without a first dot, npos + 1 would wrap to 0 and search from the beginning.
  const auto d2 = d1 == std::string_view::npos ? d1 : core.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return bad;
  if (!parseNumber(core.substr(0, d1), v.major) ||
      !parseNumber(core.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
      !parseNumber(core.substr(d2 + 1), v.patch))
    return bad;
  return v;
}

std::string SemVer::str() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

}  // namespace mirvolt::core
