// The cause of a frame document that cannot be shown, decided from what the engine reported,
// and the line that names it.
#include "core/notices/frame_failure.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mirvolt::core {
namespace {

constexpr std::string_view kHostPage = "mirvolt://localhost";
// The port is written out because one text quotes it: a refused connection names port 9443, while
// the other lines give the host alone.
constexpr std::string_view kDashboard = "https://dash.example.com:9443";

struct Case {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique and hold letters, digits and underscores only, or GoogleTest rejects the suite.
  const char* name;
  FrameLoadReport report;
  std::optional<std::string> text;  // nothing: the document is shown
  // Whether the cause is one to retry without the user. Read only when a cause is expected, so
  // rows that show the document leave it alone.
  bool byItself = false;
};

// A load that ended in a network error before any answer: status, headers and certificate problems
// keep their defaults.
FrameLoadReport network(NetworkError e) {
  FrameLoadReport r;
  r.networkError = e;
  return r;
}
// The problems are bits and can be combined; the text then lists each reason, as in "issuer
// unknown, issued for another name". The optional error lets a row report both kinds at once:
// revoked together with Other must give the certificate line and no retry, although Other alone is
// retried.
FrameLoadReport tls(std::uint32_t problems, std::optional<NetworkError> e = std::nullopt) {
  FrameLoadReport r;
  r.tlsProblems = problems;
  r.networkError = e;
  return r;
}
// A load that got an answer and no network error. An empty header string stands for a header the
// site did not send.
FrameLoadReport response(int status, std::string xfo = {}, std::string csp = {}) {
  FrameLoadReport r;
  // Below 400 the document counts as shown, so 399 gives no cause and 400 does. Framing is judged
  // first: a 403 with deny names the header, not the status.
  r.status = status;
  // The value is compared without regard to case or outer spaces, so " SAMEORIGIN " is quoted as
  // sameorigin. Unknown words alone refuse nothing, but one refusing word in a list is enough, and
  // then the whole list is quoted: "allowall, deny".
  r.xFrameOptions = std::move(xfo);
  // A comma separates policies, which must all allow the host page; a semicolon separates
  // directives, of which a policy's first frame-ancestors counts. So "mirvolt:, frame-ancestors
  // 'self'" is refused by its second policy, while "mirvolt:; frame-ancestors 'none'" is allowed.
  // A policy with that directive also makes X-Frame-Options irrelevant; one without it leaves
  // X-Frame-Options in force.
  r.contentSecurityPolicy = std::move(csp);
  return r;
}

// For causes where no usable connection came about: network errors and certificate problems.
const std::string kReach = "Mirvolt cannot reach dash.example.com: ";
// For causes where the site did answer but its document is refused or is an error status.
const std::string kShow = "Mirvolt cannot show dash.example.com: ";
// Ends in an open parenthesis; a row appends the header's name, the refusing value and the closing
// ")." It is built from kShow and must stay below it, since objects at namespace scope in one file
// are initialized in the order they are defined.
const std::string kFraming =
    kShow + "the site does not allow itself to be shown inside another page (";

class FrameFailureTable : public testing::TestWithParam<Case> {};

TEST_P(FrameFailureTable, NamesTheCause) {
  const Case& c = GetParam();
  const auto cause = diagnoseFrameLoad(c.report, kHostPage);
  // Has to be an ASSERT: past this line both optionals are known to agree, so a cause at hand
  // means there is a text to dereference.
  ASSERT_EQ(cause.has_value(), c.text.has_value()) << c.name;
  if (!cause) return;
  EXPECT_EQ(frameFailureText(*cause, kDashboard), *c.text) << c.name;
  // Expected true for network errors and for statuses from 500 up, false for certificates, framing
  // and 4xx: 499 waits for the user, 500 is tried again.
  EXPECT_EQ(retriesByItself(*cause), c.byItself) << c.name;
}

// Beyond the single causes, the rows fix which one wins when a report holds several: certificate,
// then network error, then framing, then status. They also fix what may reach the text from a
// header the site controls: control and bidirectional formatting characters are gone from the
// quoted value, so "deny," followed by an escape sequence is shown as "deny, [2j".
INSTANTIATE_TEST_SUITE_P(
    Causes, FrameFailureTable,
    testing::Values(
        Case{"shown", response(200), std::nullopt},
        Case{"redirected_and_shown", response(204), std::nullopt},
        Case{"refused", network(NetworkError::Refused), kReach + "nothing answers on port 9443.",
             true},
        Case{"reset", network(NetworkError::Reset), kReach + "the connection was dropped.", true},
        Case{"timed_out", network(NetworkError::TimedOut), kReach + "the connection timed out.",
             true},
        Case{"unreachable", network(NetworkError::Unreachable),
             kReach + "there is no network route to it.", true},
        Case{"name", network(NetworkError::NameNotResolved), kReach + "its name does not resolve.",
             true},
        Case{"other_network", network(NetworkError::Other), kReach + "the connection failed.",
             true},
        Case{"cancelled_is_no_failure", network(NetworkError::Cancelled), std::nullopt},
        Case{"cancelled_by_the_engine_for_its_framing_headers",
             [] {
               // Cancelled alone is no failure, but with a refusing header in the same report the
               // engine stopped the document for that header, so the framing cause is named.
               auto r = response(200, "deny");
               r.networkError = NetworkError::Cancelled;
               return r;
             }(),
             kFraming + "X-Frame-Options: deny)."},
        Case{"cancelled_with_an_error_status_is_no_failure",
             [] {
               // The counterpart of the row above: a cancelled load is still judged by its framing
               // headers, but no longer by its status, so a 500 gives no cause here.
               auto r = response(500);
               r.networkError = NetworkError::Cancelled;
               return r;
             }(),
             std::nullopt},
        Case{"unknown_issuer", tls(kTlsUnknownIssuer),
             kReach + "the site's certificate is not trusted (issuer unknown)."},
        Case{"expired", tls(kTlsExpired),
             kReach + "the site's certificate is not trusted (expired)."},
        Case{
            "several_problems", tls(kTlsUnknownIssuer | kTlsBadIdentity),
            kReach +
                "the site's certificate is not trusted (issuer unknown, issued for another name)."},
        Case{"certificate_before_network", tls(kTlsRevoked, NetworkError::Other),
             kReach + "the site's certificate is not trusted (revoked)."},
        Case{"network_before_framing",
             [] {
               // A real network error, unlike Cancelled, hides the framing refusal. That also
               // changes the retry: Reset is tried again by itself, deny is not.
               auto r = response(200, "deny");
               r.networkError = NetworkError::Reset;
               return r;
             }(),
             kReach + "the connection was dropped.", true},
        Case{"xfo_sameorigin", response(200, " SAMEORIGIN "),
             kFraming + "X-Frame-Options: sameorigin)."},
        Case{"xfo_deny", response(200, "deny"), kFraming + "X-Frame-Options: deny)."},
        Case{"xfo_conflicting", response(200, "allowall, deny"),
             kFraming + "X-Frame-Options: allowall, deny)."},
        Case{"xfo_allow_from_is_ignored", response(200, "ALLOW-FROM mirvolt://localhost"),
             std::nullopt},
        Case{"xfo_unknown_word_is_ignored", response(200, "allowall"), std::nullopt},
        Case{"csp_self", response(200, "", "default-src 'self'; frame-ancestors 'self'"),
             kFraming + "Content-Security-Policy: frame-ancestors 'self')."},
        Case{"csp_none", response(200, "", "frame-ancestors 'none'"),
             kFraming + "Content-Security-Policy: frame-ancestors 'none')."},
        Case{"csp_star_covers_network_schemes_only", response(200, "", "frame-ancestors *"),
             kFraming + "Content-Security-Policy: frame-ancestors *)."},
        Case{"csp_names_the_host_page",
             response(200, "", "frame-ancestors 'self' mirvolt://localhost"), std::nullopt},
        Case{"csp_names_the_scheme", response(200, "", "Frame-Ancestors MIRVOLT:"), std::nullopt},
        Case{"csp_wildcard_host_of_the_scheme", response(200, "", "frame-ancestors mirvolt://*"),
             std::nullopt},
        Case{"csp_other_host_of_the_scheme", response(200, "", "frame-ancestors mirvolt://evil"),
             kFraming + "Content-Security-Policy: frame-ancestors mirvolt://evil)."},
        Case{"csp_host_that_starts_like_the_host_page",
             response(200, "", "frame-ancestors mirvolt://localhost.evil.example"),
             kFraming +
                 "Content-Security-Policy: frame-ancestors mirvolt://localhost.evil.example)."},
        Case{"csp_other_schemes_never_name_the_host_page",
             response(200, "", "frame-ancestors https: wss: http://localhost"),
             kFraming + "Content-Security-Policy: frame-ancestors https: wss: http://localhost)."},
        // The host page's origin has no port, and its scheme no default one.
        Case{"csp_port_written_out", response(200, "", "frame-ancestors mirvolt://localhost:443"),
             kFraming + "Content-Security-Policy: frame-ancestors mirvolt://localhost:443)."},
        Case{"csp_port_zero", response(200, "", "frame-ancestors mirvolt://localhost:0"),
             kFraming + "Content-Security-Policy: frame-ancestors mirvolt://localhost:0)."},
        Case{"csp_any_port", response(200, "", "frame-ancestors mirvolt://localhost:*"),
             std::nullopt},
        Case{"csp_allows_so_xfo_is_ignored", response(200, "deny", "frame-ancestors mirvolt:"),
             std::nullopt},
        Case{"csp_without_the_directive_leaves_xfo", response(200, "deny", "default-src 'self'"),
             kFraming + "X-Frame-Options: deny)."},
        Case{"every_policy_must_allow",
             response(200, "", "frame-ancestors mirvolt:, frame-ancestors 'self'"),
             kFraming + "Content-Security-Policy: frame-ancestors 'self')."},
        Case{"first_directive_of_a_policy_counts",
             response(200, "", "frame-ancestors mirvolt:; frame-ancestors 'none'"), std::nullopt},
        Case{"first_directive_of_a_policy_counts_when_it_refuses",
             response(200, "", "frame-ancestors 'none'; frame-ancestors mirvolt:"),
             kFraming + "Content-Security-Policy: frame-ancestors 'none')."},
        Case{"the_first_refusing_policy_is_named",
             response(200, "", "frame-ancestors 'none', frame-ancestors 'self'"),
             kFraming + "Content-Security-Policy: frame-ancestors 'none')."},
        Case{"control_characters_do_not_reach_the_line", response(200, "deny,\x1b[2J"),
             kFraming + "X-Frame-Options: deny, [2j)."},
        Case{"bidi_characters_do_not_reach_the_line",
             response(200, "deny,\xe2\x80\xae", "frame-ancestors \xe2\x81\xa6'none'"),
             kFraming + "Content-Security-Policy: frame-ancestors 'none')."},
        Case{"server_error", response(503), kShow + "the site answered with HTTP status 503.",
             true},
        Case{"client_error", response(404), kShow + "the site answered with HTTP status 404."},
        // Each class at its edges.
        Case{"last_status_below_the_errors", response(399), std::nullopt},
        Case{"first_client_error", response(400),
             kShow + "the site answered with HTTP status 400."},
        Case{"last_client_error", response(499), kShow + "the site answered with HTTP status 499."},
        Case{"first_server_error", response(500), kShow + "the site answered with HTTP status 500.",
             true},
        Case{"framing_before_status", response(403, "deny"), kFraming + "X-Frame-Options: deny)."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FrameFailureText, DefaultPortAndLongHeaders) {
  // With no port in the address the text falls back to the default one of https.
  EXPECT_EQ(frameFailureText(FrameCause::networkFailure(NetworkError::Refused),
                             "https://dash.example.com"),
            "Mirvolt cannot reach dash.example.com: nothing answers on port 443.");
  // The long unknown word refuses nothing; the ",deny" behind it does, so there is a cause whose
  // quoted value would be 505 characters long.
  const auto cause = diagnoseFrameLoad(response(200, std::string(500, 'x') + ",deny"), kHostPage);
  ASSERT_TRUE(cause);
  // The words around the value take some 120 characters, so quoting it whole would give more than
  // 600. Staying under 300 proves that the value is cut.
  EXPECT_LT(frameFailureText(*cause, kDashboard).size(), 300u);
}

}  // namespace
}  // namespace mirvolt::core
