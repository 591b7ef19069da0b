// Why the dashboard's document could not be shown in the host page's frame, decided from what
// the engine reported for that document (a network error, certificate problems, the response's
// status and its framing headers), and the one line that tells the user. The backends gather
// the report from their engine; a command-line check can build the same report from its own
// request and get the same cause and text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// A network failure of the document's load, in the engine-neutral terms the causes need.
enum class NetworkError {
  Refused,  ///< nothing listens on the port (connection refused)
  Reset,    ///< the connection was dropped or reset before the document was complete
  TimedOut,
  Unreachable,  ///< no route to the host, or the network is down
  NameNotResolved,
  Cancelled,  ///< stopped on purpose (a new load replaced it): no failure
  Other,
};

/// Certificate problems, as bits: several may hold at once.
enum TlsProblem : std::uint32_t {
  kTlsUnknownIssuer = 1u << 0,
  kTlsBadIdentity = 1u << 1,   ///< issued for another name
  kTlsNotActivated = 1u << 2,  ///< not valid yet
  kTlsExpired = 1u << 3,
  kTlsRevoked = 1u << 4,
  kTlsInsecure = 1u << 5,  ///< signed with an algorithm considered insecure
  kTlsGeneric = 1u << 6,   ///< any other problem
};

/// What the engine reported for the frame's document. Empty headers mean absent.
struct FrameLoadReport {
  std::optional<NetworkError> networkError;
  std::uint32_t tlsProblems = 0;  ///< TlsProblem bits; non-zero means the handshake was refused
  int status = 0;                 ///< HTTP status of the response, 0 when none arrived
  std::string xFrameOptions;
  std::string contentSecurityPolicy;
};

/// The kinds of cause, which also decide how the window recovers.
enum class FrameCauseKind {
  Network,      ///< may pass by itself: retried with a growing delay
  Certificate,  ///< would fail the same way: tried again only on request, never ignored
  Framing,      ///< the site refuses to be framed: tried again only on request
  ErrorStatus,  ///< the site answered with an error page (status 400 or more)
};

/// One cause, typed, with the details its text names.
struct FrameCause {
  FrameCauseKind kind = FrameCauseKind::Network;
  NetworkError network = NetworkError::Other;  ///< for Network
  std::uint32_t tlsProblems = 0;               ///< for Certificate
  std::string header;  ///< for Framing: "X-Frame-Options: deny" and the like
  int status = 0;      ///< for ErrorStatus

  static FrameCause networkFailure(NetworkError error);
  static FrameCause certificate(std::uint32_t problems);
  static FrameCause framing(std::string quotedHeader);
  static FrameCause errorStatus(int status);

  friend bool operator==(const FrameCause&, const FrameCause&) = default;
};

/// The cause of a failed frame document, or nothing when the document can be shown.
/// `embedderOrigin` is the origin of the page that frames it (the host page's). A certificate
/// problem comes first, then a network error, then a framing refusal, then an error status.
[[nodiscard]] std::optional<FrameCause> diagnoseFrameLoad(const FrameLoadReport& report,
                                                          std::string_view embedderOrigin);

/// Whether the X-Frame-Options value forbids a cross-origin frame. Values the engine ignores
/// (ALLOW-FROM, unknown words) allow it; values that contradict each other forbid it.
[[nodiscard]] bool xFrameOptionsRefuses(std::string_view value);

/// One policy's frame-ancestors directive: its text, and its sources.
struct FrameAncestors {
  std::string_view text;
  std::vector<std::string_view> sources;
};

/// The frame-ancestors directive of each policy of a Content-Security-Policy header that has one,
/// in order: the policies are separated by commas, and in each only its first directive of that
/// name counts. Found by the directive's name, so another directive's value (a report address)
/// holding the same letters is not taken for it. The views point into `header`.
[[nodiscard]] std::vector<FrameAncestors> frameAncestorsOf(std::string_view header);

/// Whether a Content-Security-Policy header's frame-ancestors directives refuse `embedderOrigin`
/// as the frame's parent. Every policy in the header must allow it; a policy without the
/// directive allows anything. Nothing when no policy has the directive at all (then
/// X-Frame-Options decides).
[[nodiscard]] std::optional<bool> frameAncestorsRefuse(std::string_view policy,
                                                       std::string_view embedderOrigin);

/// The dashboard's host as the window's notices name it: the origin's host, or the origin as
/// given when it does not parse.
[[nodiscard]] std::string frameHostName(std::string_view dashboardOrigin);

/// The line that names the dashboard's host and the cause, e.g. "Mirvolt cannot reach
/// dash.example.com: nothing answers on port 9443." `dashboardOrigin` is the build's.
[[nodiscard]] std::string frameFailureText(const FrameCause& cause,
                                           std::string_view dashboardOrigin);

/// Whether the window tries again by itself (network causes, server errors) or only on request.
[[nodiscard]] bool retriesByItself(const FrameCause& cause);

}  // namespace mirvolt::core
