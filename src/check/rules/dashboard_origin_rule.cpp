/*
 * Accepts or refuses an origin string in one pass and hands it back unchanged, never normalised.
 * The text after the scheme is split at its first colon into host and port, then label syntax,
 * letter case, port and IPv4 spelling are tested in that order. Later tests lean on earlier ones,
 * so their order matters. The first failure returns an error quoting the input.
 */
#include "check/rules/dashboard_origin_rule.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace mirvolt::core {
namespace {

constexpr std::string_view kScheme = "https://";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

bool validLabel(std::string_view label) {
  if (label.empty() || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Keeps empty labels, so "a..b" gives "a", "", "b" and validLabel can refuse it. The result holds
// at least one label, which makes labels.back() valid for the caller.
std::vector<std::string_view> labelsOf(std::string_view host) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto dot = host.find('.');
    out.push_back(host.substr(0, dot));
    if (dot == std::string_view::npos) return out;
    host.remove_prefix(dot + 1);
  }
}

// The last label decides whether a URL parser reads the host as an IPv4 address: a number in
// decimal, or "0x" and hex digits.
bool looksNumeric(std::string_view label) {
  if (allDigits(label)) return true;
  if (!label.starts_with("0x") && !label.starts_with("0X")) return false;
  // A bare "0x" counts as numeric too, since all_of is true for an empty range.
  return std::all_of(label.begin() + 2, label.end(),
                     [](unsigned char c) { return std::isxdigit(c); });
}

bool dottedDecimal(const std::vector<std::string_view>& labels) {
  if (labels.size() != 4) return false;
  return std::all_of(labels.begin(), labels.end(), [](std::string_view l) {
    // The length limit comes before stoi, so the conversion cannot overflow.
    if (!allDigits(l) || l.size() > 3 || (l.size() > 1 && l.front() == '0')) return false;
    return std::stoi(std::string(l)) <= 255;
  });
}

Error refused(std::string_view origin, std::string_view why) {
  return Error{
      "the origin must be a serialised https origin such as https://dashboard.example.com "
      "or https://dashboard.example.com:8443 (no path, no trailing slash): " +
      std::string(why) + "; got \"" + std::string(origin) + "\""};
}

}  // namespace

Result<std::string> checkDashboardOrigin(std::string_view origin) {
  if (!origin.starts_with(kScheme)) return refused(origin, "not of the form https://host[:port]");
  std::string_view authority = origin.substr(kScheme.size());
  std::string_view port;
  if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (!allDigits(port)) return refused(origin, "not of the form https://host[:port]");
  }
  const auto labels = labelsOf(authority);
  // A slash, space or "@" in the host is refused here, as no label may contain it.
  if (!std::all_of(labels.begin(), labels.end(), validLabel))
    return refused(origin, "not of the form https://host[:port]");
  if (std::any_of(authority.begin(), authority.end(),
                  [](unsigned char c) { return std::isupper(c); }))
    return refused(origin, "write the host in lower case");
  // The size test must precede stol: 65536 has five digits and is refused by value, longer ports
  // by length.
  if (!port.empty() && (port == "443" || port.front() == '0' || port.size() > 5 ||
                        std::stol(std::string(port)) > 65535))
    return refused(origin,
                   "write the port only when it is not 443, without leading zeros, at most 65535");
  // "1.2.3" is refused for having three labels, while "1.example" passes because its last label is
  // no number.
  if (looksNumeric(labels.back()) && !dottedDecimal(labels))
    return refused(origin,
                   "a host ending in a number is an IPv4 address, written as four decimal numbers "
                   "0-255 without leading zeros");
  return std::string(origin);
}

}  // namespace mirvolt::core
