/*
 * Splits an absolute URL into its parts and puts it back together. Parsing cuts from the outside
 * in: scheme, fragment, query, path, then the authority into host and port, with an error at the
 * first part that doesn't fit. Scheme and host are folded to lower case and a default port is
 * dropped, so two spellings of one origin serialise to the same text.
 */
#include "core/text/url.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <cctype>

namespace mirvolt::core {
namespace {

std::optional<std::uint16_t> defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

// The unsigned char casts matter: the <cctype> functions are undefined for negative values, which
// a plain char above 0x7F can be.
bool validScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool validHost(std::string_view h) {
  if (h.empty()) return false;
  // A bracketed host needs something between its brackets, so "[]" fails.
  if (h.front() == '[') return h.size() > 2 && h.back() == ']';
  return std::all_of(h.begin(), h.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  Url url;
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || !validScheme(text.substr(0, colon)))
    return Error{"not an absolute URL: \"" + std::string(text) + "\""};
  url.scheme = asciiLower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 3);

  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // Looks at the authority alone, so an "@" in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos)
    return Error{"URL with user information is not accepted: \"" + std::string(text) + "\""};

  std::string_view host = authority;
  const auto portColon = authority.rfind(':');
  const bool bracketed = !authority.empty() && authority.front() == '[';
  // A colon inside brackets is part of the address. "[::1]:8080" has its last colon after "]", so
  // a port follows; in "[::1]" it comes before, and the whole authority is the host. With no "]"
  // at all, find gives npos, no port is split off, and validHost refuses the host.
  if (portColon != std::string_view::npos && (!bracketed || portColon > authority.find(']'))) {
    host = authority.substr(0, portColon);
    const std::string_view digits = authority.substr(portColon + 1);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      return Error{"invalid port in URL: \"" + std::string(text) + "\""};
    // Can't throw: there are one to five digits here, at most 99999, which fits an unsigned long.
    // The next check brings it down to what 16 bits hold.
    const unsigned long value = std::stoul(std::string(digits));
    if (value > 65535) return Error{"invalid port in URL: \"" + std::string(text) + "\""};
    url.port = static_cast<std::uint16_t>(value);
  }
  if (!validHost(host)) return Error{"invalid host in URL: \"" + std::string(text) + "\""};
  url.host = asciiLower(host);
  if (url.port && url.port == defaultPort(url.scheme)) url.port.reset();
  return url;
}

std::string Url::origin() const {
  std::string out = scheme;
  out.append("://").append(host);
  if (port) out.append(":").append(std::to_string(*port));
  return out;
}

std::string Url::str() const {
  // Appended piece by piece (GCC 12 warns falsely about chains of + on strings at -O3).
  std::string out = origin();
  out.append(path);
  if (!query.empty()) out.append("?").append(query);
  if (!fragment.empty()) out.append("#").append(fragment);
  return out;
}

}  // namespace mirvolt::core
