/*
 * Decides why a framed document could not be shown and words the result for the user.
 * diagnoseFrameLoad takes a load report through certificate, network, framing and status checks
 * and returns the first cause found; frameFailureText turns that cause into a sentence, and
 * retriesByItself says whether trying again unasked makes sense. The framing checks read the
 * header values as lists of views into the caller's text, so that text must outlive them.
 */
#include "core/notices/frame_failure.hpp"

#include <array>
#include <utility>
#include <vector>

#include "core/product.hpp"
#include "core/text/shown_text.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {
namespace {

constexpr std::string_view kSpace = kHttpSpace;

std::string_view trim(std::string_view text) { return core::trim(text, kSpace); }

// Gives one trimmed part more than there are separators, empty parts included: "a, b," gives "a",
// "b" and "", and an empty text gives one empty part. Callers skip the empty ones themselves.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::vector<std::string_view> words(std::string_view text) { return splitWords(text, kSpace); }

// One frame-ancestors source against the embedder's origin. The host page's origin is on a
// scheme of its own, so only sources naming that scheme can match: "*" covers network schemes
// only, and 'self' is the dashboard's origin.
bool sourceMatches(std::string_view source, const Url& embedder) {
  // Only the source is folded to lower case; the embedder's scheme and host are compared as Url
  // gives them.
  const std::string s = asciiLower(source);
  if (s == embedder.scheme + ":") return true;
  const std::string prefix = embedder.scheme + "://";
  if (!s.starts_with(prefix)) return false;
  std::string_view rest = std::string_view(s).substr(prefix.size());
  rest = rest.substr(0, rest.find('/'));
  const auto colon = rest.find(':');
  const std::string_view host = rest.substr(0, colon);
  const std::string_view port = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  if (host != "*" && host != embedder.host) return false;
  // A source without a port matches whatever port the embedder has. A given port is compared as
  // text, so "0443" does not match 443.
  return port.empty() || port == "*" || (embedder.port && port == std::to_string(*embedder.port));
}

// One matching source is enough. An empty list allows nobody, just like 'none'; next to other
// sources 'none' is skipped and the others decide.
bool policyAllows(const std::vector<std::string_view>& sources, const Url& embedder) {
  for (std::string_view source : sources) {
    if (asciiLower(source) == "'none'") continue;
    if (sourceMatches(source, embedder)) return true;
  }
  return false;
}

// The header quoted in the text: its name and its value folded to lower case, without
// surrounding space, as the window shows a site's text (cut short if a site sends something
// long).
std::string quotedHeader(std::string_view name, std::string_view value) {
  constexpr std::size_t kMax = 120;
  return std::string(name) + ": " + shownText(asciiLower(trim(value)), kMax);
}

// The frame-ancestors directive of the first policy that refuses, for the text.
std::string refusingDirective(std::string_view header, const Url& embedder) {
  for (const FrameAncestors& directive : frameAncestorsOf(header))
    if (!policyAllows(directive.sources, embedder)) return std::string(directive.text);
  // Reached only when no directive refuses; diagnoseFrameLoad calls this after a refusal was
  // found.
  return std::string(header);
}

// Names the set bits in table order, not by severity: kTlsUnknownIssuer with kTlsExpired (1 + 8 =
// 9) gives "issuer unknown, expired". Bits outside the table add nothing, and if no name was added
// the text is "invalid".
std::string tlsDetail(std::uint32_t problems) {
  static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 7> kNames{{
      {kTlsUnknownIssuer, "issuer unknown"},
      {kTlsBadIdentity, "issued for another name"},
      {kTlsNotActivated, "not valid yet"},
      {kTlsExpired, "expired"},
      {kTlsRevoked, "revoked"},
      {kTlsInsecure, "insecure signature"},
      {kTlsGeneric, "invalid"},
  }};
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if (!(problems & bit)) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? std::string("invalid") : out;
}

std::string networkDetail(NetworkError error, std::uint16_t port) {
  switch (error) {
    case NetworkError::Refused: return "nothing answers on port " + std::to_string(port);
    case NetworkError::Reset: return "the connection was dropped";
    case NetworkError::TimedOut: return "the connection timed out";
    case NetworkError::Unreachable: return "there is no network route to it";
    case NetworkError::NameNotResolved: return "its name does not resolve";
    // diagnoseFrameLoad never makes a cause of a cancelled load; the case is here to keep the
    // switch complete.
    case NetworkError::Cancelled:
    case NetworkError::Other: break;
  }
  return "the connection failed";
}

}  // namespace

// Like the other factories, sets the kind and its one detail and leaves the rest at their
// defaults, so that the defaulted comparison finds two equal causes equal.
FrameCause FrameCause::networkFailure(NetworkError error) {
  FrameCause c;
  c.kind = FrameCauseKind::Network;
  c.network = error;
  return c;
}

FrameCause FrameCause::certificate(std::uint32_t problems) {
  FrameCause c;
  c.kind = FrameCauseKind::Certificate;
  c.tlsProblems = problems;
  return c;
}

FrameCause FrameCause::framing(std::string quotedHeader) {
  FrameCause c;
  c.kind = FrameCauseKind::Framing;
  c.header = std::move(quotedHeader);
  return c;
}

FrameCause FrameCause::errorStatus(int status) {
  FrameCause c;
  c.kind = FrameCauseKind::ErrorStatus;
  c.status = status;
  return c;
}

bool xFrameOptionsRefuses(std::string_view value) {
  // As the engine reads it: a comma-separated list; deny or sameorigin forbid a frame below
  // another origin; entries that disagree forbid it too; anything else is ignored.
  bool refuses = false;
  std::string first;
  for (std::string_view entry : split(value, ',')) {
    const std::string e = asciiLower(entry);
    // Empty entries are skipped, so "deny," does not count as a disagreement.
    if (e.empty()) continue;
    if (first.empty())
      first = e;
    else if (e != first)
      return true;
    if (e == "deny" || e == "sameorigin") refuses = true;
  }
  return refuses;
}

std::vector<FrameAncestors> frameAncestorsOf(std::string_view header) {
  std::vector<FrameAncestors> out;
  for (std::string_view policy : split(header, ',')) {
    for (std::string_view directive : split(policy, ';')) {
      auto w = words(directive);
      if (w.empty() || asciiLower(w.front()) != "frame-ancestors") continue;
      // The directive's text keeps its name, for quoting, while the sources start after it.
      // "frame-ancestors" with nothing behind it gives an empty list, which policyAllows treats as
      // a refusal.
      out.push_back({directive, {w.begin() + 1, w.end()}});
      break;  // only the first occurrence in a policy counts
    }
  }
  return out;
}

// The policies are joined by "and": one that refuses settles it. An embedder origin that does not
// parse cannot match a source, so any directive then refuses.
std::optional<bool> frameAncestorsRefuse(std::string_view policy, std::string_view embedderOrigin) {
  const auto embedder = Url::parse(std::string(embedderOrigin) + "/");
  const std::vector<FrameAncestors> directives = frameAncestorsOf(policy);
  if (directives.empty()) return std::nullopt;
  for (const FrameAncestors& directive : directives)
    if (!embedder || !policyAllows(directive.sources, embedder.value())) return true;
  return false;
}

std::optional<FrameCause> diagnoseFrameLoad(const FrameLoadReport& report,
                                            std::string_view embedderOrigin) {
  if (report.tlsProblems) return FrameCause::certificate(report.tlsProblems);
  // The engine stops the load of a document that refuses to be framed itself, so a cancelled
  // load with a response is judged by the response's headers.
  const bool cancelled = report.networkError == NetworkError::Cancelled;
  if (report.networkError && !cancelled) return FrameCause::networkFailure(*report.networkError);
  // A Content-Security-Policy with frame-ancestors overrides X-Frame-Options.
  if (const auto csp = frameAncestorsRefuse(report.contentSecurityPolicy, embedderOrigin)) {
    if (*csp) {
      const auto embedder = Url::parse(std::string(embedderOrigin) + "/");
      const std::string directive =
          embedder ? refusingDirective(report.contentSecurityPolicy, embedder.value())
                   : report.contentSecurityPolicy;
      return FrameCause::framing(quotedHeader("Content-Security-Policy", directive));
    }
  } else if (xFrameOptionsRefuses(report.xFrameOptions)) {
    return FrameCause::framing(quotedHeader("X-Frame-Options", report.xFrameOptions));
  }
  // Comes after the framing checks, which may explain the stop, and before the status check, so a
  // load stopped on purpose never counts as an error page.
  if (cancelled) return std::nullopt;
  // A refusal wins over the status: a 503 with "X-Frame-Options: deny" is reported as Framing and
  // so is not retried.
  if (report.status >= 400) return FrameCause::errorStatus(report.status);
  return std::nullopt;
}

std::string frameHostName(std::string_view dashboardOrigin) {
  const auto origin = Url::parse(std::string(dashboardOrigin) + "/");
  return origin ? origin.value().host : std::string(dashboardOrigin);
}

std::string frameFailureText(const FrameCause& cause, std::string_view dashboardOrigin) {
  const auto origin = Url::parse(std::string(dashboardOrigin) + "/");
  const std::string host = frameHostName(dashboardOrigin);
  // 443, the HTTPS default, stands in when the origin names no port or does not parse. Only the
  // text for a refused connection shows the port.
  const std::uint16_t port = origin && origin.value().port ? *origin.value().port : 443;
  const std::string productName(product::kName);
  switch (cause.kind) {
    case FrameCauseKind::Network:
      return productName + " cannot reach " + host + ": " + networkDetail(cause.network, port) +
             ".";
    case FrameCauseKind::Certificate:
      return productName + " cannot reach " + host + ": the site's certificate is not trusted (" +
             tlsDetail(cause.tlsProblems) + ").";
    case FrameCauseKind::Framing:
      return productName + " cannot show " + host +
             ": the site does not allow itself to be shown inside another page (" + cause.header +
             ").";
    case FrameCauseKind::ErrorStatus:
      return productName + " cannot show " + host + ": the site answered with HTTP status " +
             std::to_string(cause.status) + ".";
  }
  return productName + " cannot show " + host + ".";
}

bool retriesByItself(const FrameCause& cause) {
  switch (cause.kind) {
    case FrameCauseKind::Network: return true;
    // A server error may pass, so 503 is retried; 404 is the site's answer to this request and
    // waits for the user.
    case FrameCauseKind::ErrorStatus: return cause.status >= 500;
    case FrameCauseKind::Certificate:
    case FrameCauseKind::Framing: return false;
  }
  return false;
}

}  // namespace mirvolt::core
