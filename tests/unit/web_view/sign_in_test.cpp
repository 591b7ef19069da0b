// Authentication challenges where the shell shows the sign-in dialog itself (WKWebView), and
// the dialog's texts.
#include "core/web_view/sign_in.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirvolt::core {
namespace {

constexpr std::string_view kDashboard = "https://dashboard.test:48443";
constexpr std::string_view kHostPage = "mirvolt://localhost/";

struct ChallengeCase {
  const char* name;
  ChallengeKind kind;
  AuthenticationRequest request;
  ChallengeAnswer expected;
};

class ChallengeTable : public testing::TestWithParam<ChallengeCase> {};

TEST_P(ChallengeTable, Decides) {
  const ChallengeCase& c = GetParam();
  EXPECT_EQ(decideChallenge(c.kind, c.request, kDashboard), c.expected) << c.name;
}

using K = ChallengeKind;
using A = ChallengeAnswer;
const AuthenticationRequest kFromDashboard{"https", "dashboard.test", 48443, kHostPage};

INSTANTIATE_TEST_SUITE_P(
    SignIn, ChallengeTable,
    testing::Values(
        ChallengeCase{"dashboard_sign_in_under_host_page", K::Password, kFromDashboard, A::AskUser},
        ChallengeCase{"dashboard_host_in_capitals",
                      K::Password,
                      {"HTTPS", "Dashboard.Test", 48443, kHostPage},
                      A::AskUser},
        ChallengeCase{"framed_third_party",
                      K::Password,
                      {"https", "ads.example", 443, kHostPage},
                      A::WithoutCredentials},
        ChallengeCase{"dashboard_host_other_port",
                      K::Password,
                      {"https", "dashboard.test", 8443, kHostPage},
                      A::WithoutCredentials},
        ChallengeCase{"dashboard_over_http",
                      K::Password,
                      {"http", "dashboard.test", 48443, kHostPage},
                      A::WithoutCredentials},
        ChallengeCase{"dashboard_on_top_after_navigation",
                      K::Password,
                      {"https", "dashboard.test", 48443, "https://dashboard.test:48443/"},
                      A::WithoutCredentials},
        ChallengeCase{
            "no_host_named", K::Password, {"https", "", 0, kHostPage}, A::WithoutCredentials},
        // The certificate check is the system's for every server, wherever it is framed.
        ChallengeCase{"dashboard_certificate", K::ServerTrust, kFromDashboard, A::SystemHandling},
        ChallengeCase{"third_party_certificate",
                      K::ServerTrust,
                      {"https", "ads.example", 443, "https://evil.example/"},
                      A::SystemHandling},
        // No site gets a certificate of the user's, the dashboard included.
        ChallengeCase{"client_certificate_from_dashboard", K::ClientCertificate, kFromDashboard,
                      A::WithoutCredentials},
        ChallengeCase{"other_challenge", K::Other, kFromDashboard, A::WithoutCredentials}),
    [](const testing::TestParamInfo<ChallengeCase>& p) { return std::string(p.param.name); });

struct PromptCase {
  const char* name;
  AuthenticationRequest request;
  int failedBefore;
  const char* title;
  const char* message;
};

class PromptTable : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptTable, NamesTheHost) {
  const PromptCase& c = GetParam();
  const SignInPrompt prompt = signInPrompt(c.request, c.failedBefore);
  EXPECT_EQ(prompt.title, c.title) << c.name;
  EXPECT_EQ(prompt.message, c.message) << c.name;
  EXPECT_EQ(prompt.signIn, "Sign In");
  EXPECT_EQ(prompt.cancel, "Cancel");
  EXPECT_EQ(prompt.userPlaceholder, "User name");
  EXPECT_EQ(prompt.passwordPlaceholder, "Password");
}

constexpr const char* kFirst = "The dashboard asks for a user name and password.";
constexpr const char* kAgain = "The user name or password was not accepted. Try again.";

INSTANTIATE_TEST_SUITE_P(SignIn, PromptTable,
                         testing::Values(PromptCase{"own_port", kFromDashboard, 0,
                                                    "Sign in to dashboard.test:48443", kFirst},
                                         PromptCase{"default_https_port_left_out",
                                                    {"https", "dash.example.com", 443, kHostPage},
                                                    0,
                                                    "Sign in to dash.example.com",
                                                    kFirst},
                                         PromptCase{"default_port_scheme_in_capitals",
                                                    {"HTTPS", "dash.example.com", 443, kHostPage},
                                                    0,
                                                    "Sign in to dash.example.com",
                                                    kFirst},
                                         PromptCase{"default_http_port_left_out",
                                                    {"http", "dash.example.com", 80, kHostPage},
                                                    0,
                                                    "Sign in to dash.example.com",
                                                    kFirst},
                                         PromptCase{"https_port_over_http_written",
                                                    {"http", "dash.example.com", 443, kHostPage},
                                                    0,
                                                    "Sign in to dash.example.com:443",
                                                    kFirst},
                                         PromptCase{"no_port_named",
                                                    {"https", "dash.example.com", 0, kHostPage},
                                                    0,
                                                    "Sign in to dash.example.com",
                                                    kFirst},
                                         PromptCase{"after_a_refused_answer", kFromDashboard, 1,
                                                    "Sign in to dashboard.test:48443", kAgain}),
                         [](const testing::TestParamInfo<PromptCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace mirvolt::core
