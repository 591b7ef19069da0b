// mirvolt-check's decisions: the origin it takes, the host page it serves for that origin,
// each check's verdict and advice from what the engine observed, and the report's forms.
#include "check/rules/dashboard_check.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/generate_context.hpp"
#include "check/rules/dashboard_origin_rule.hpp"
#include "check/rules/host_page_origin.hpp"
#include "check/rules/page_requests.hpp"
#include "core/assets/asset_resolver.hpp"
#include "core/dashboard_origin.hpp"

namespace mirvolt::core {
namespace {

using check::CheckId;
using check::CheckResult;
using check::Observations;
using check::Verdict;

constexpr std::string_view kOrigin = "https://dash.example.com:9443";

// The rows of the configure-time check of MIRVOLT_DASHBOARD_ORIGIN: the same rule at run time.
TEST(DashboardOriginRule, TakesWhatTheBuildTakes) {
  const char* accepted[] = {"https://dashboard.example.com", "https://dashboard.test:48443",
                            "https://localhost:8443",        "https://127.0.0.1:8443",
                            "https://255.255.255.255",       "https://0.0.0.0:1",
                            "https://10.1.20.200",           "https://249.99.199.9",
                            "https://xn--bcher-kva.example", "https://a-b.c1",
                            "https://1.2.3.example",         "https://dash:65535"};
  const char* refused[] = {"http://dashboard.example.com",
                           "https://dashboard.example.com/",
                           "https://dashboard.example.com/app",
                           "https://Dashboard.example.com",
                           "https://dashboard.example.com:443",
                           "https://dashboard.example.com:08443",
                           "https://dashboard.example.com:65536",
                           "https://dash..example",
                           "https://-dash.example",
                           "https://dash.example.",
                           "https://user@dash.example",
                           "https://127.1",
                           "https://0x7f.0.0.1",
                           "https://2130706433:8443",
                           "https://127.000.0.1",
                           "https://0177.0.0.1",
                           "https://256.0.0.1",
                           "https://1.2.3.4.5",
                           "https://dash.1",
                           "https://dash.0x1f",
                           "https://1.2.3.0x4",
                           "https://dash.0x",
                           "",
                           "https://",
                           "https://dash:",
                           "https://dash:0",
                           "https://dash:99999999999",
                           "https://dash.example?x",
                           "https://dash.example#f"};
  for (const char* origin : accepted) {
    const auto r = checkDashboardOrigin(origin);
    EXPECT_TRUE(r.ok()) << origin << ": " << (r ? "" : r.error());
  }
  for (const char* origin : refused) EXPECT_FALSE(checkDashboardOrigin(origin).ok()) << origin;
}

TEST(DashboardOriginRule, SaysWhatIsWrong) {
  EXPECT_EQ(checkDashboardOrigin("https://Dash.example").error(),
            "the origin must be a serialised https origin such as https://dashboard.example.com or "
            "https://dashboard.example.com:8443 (no path, no trailing slash): write the host in "
            "lower case; "
            "got \"https://Dash.example\"");
}

AssetResponse body(std::string_view text) { return {200, {}, {text.begin(), text.end()}}; }
std::string text(const AssetResponse& r) { return {r.body.begin(), r.body.end()}; }

TEST(HostPageOrigin, ReplacesOnlyTheQuotedOrigin) {
  constexpr std::string_view kBuilt = "https://a.test:1";
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {R"(<iframe src="https://a.test:1#macos-frame">)",
       R"(<iframe src="https://x.example#macos-frame">)"},
      {R"(const O = "https://a.test:1"; post(m, "https://a.test:1");)",
       R"(const O = "https://x.example"; post(m, "https://x.example");)"},
      {"'https://a.test:1'", "'https://x.example'"},
      // A longer origin that starts with the built one, and a mention outside quotes, stay.
      {R"("https://a.test:10" "https://a.test:1.evil")",
       R"("https://a.test:10" "https://a.test:1.evil")"},
      {"// frames https://a.test:1 by default", "// frames https://a.test:1 by default"},
      // Quoted on one side only, at the very start or end of the file.
      {R"(https://a.test:1")", R"(https://a.test:1")"},
      {R"("https://a.test:1)", R"("https://a.test:1)"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(withDashboardOrigin(body(c.in), kBuilt, "https://x.example")), c.out) << c.in;
  EXPECT_EQ(text(withDashboardOrigin(body(R"("https://a.test:1")"), kBuilt, kBuilt)),
            R"("https://a.test:1")");
}

// The build's own host page and script: every place that names the origin names the new one.
TEST(HostPageOrigin, TheBuiltPageFramesTheGivenOrigin) {
  const AppContext context = app::generateContext().value();
  const std::string other = "https://other.example";
  auto count = [](const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  const std::string page = text(withDashboardOrigin(
      resolveAssetRequest("mirvolt://localhost/", context.assets), kDashboardOrigin, other));
  const std::string script = text(withDashboardOrigin(
      resolveAssetRequest("mirvolt://localhost/assets/index-DSoL-_z9.js", context.assets),
      kDashboardOrigin, other));
  EXPECT_NE(page.find("src=\"" + other + "#macos-frame\""), std::string::npos);
  EXPECT_EQ(count(script, "\"" + other + "\""), 1u)
      << "the one constant the listener and the request use";
  EXPECT_EQ(count(page + script, kDashboardOrigin), 0u);
}

FrameLoadReport answered(int status, std::string xfo = {}, std::string csp = {}) {
  FrameLoadReport r;
  r.status = status;
  r.xFrameOptions = std::move(xfo);
  r.contentSecurityPolicy = std::move(csp);
  return r;
}

Observations shown() {
  Observations o;
  o.documentSettled = true;
  o.document = answered(200);
  o.themeRequested = true;
  o.themeAnswer = 0.05;
  o.coloursDiffer = true;
  return o;
}

const CheckResult& find(const std::vector<CheckResult>& results, CheckId id) {
  for (const CheckResult& r : results)
    if (r.id == id) return r;
  throw std::runtime_error("no such check");
}

struct Row {
  const char* name;
  Observations seen;
  CheckId id;
  Verdict verdict;
  std::string finding;  // empty: not compared
  std::string advice;   // empty: not compared
  std::vector<std::string> details = {};
};

Observations with(auto change) {
  Observations o = shown();
  change(o);
  return o;
}

class CheckTable : public testing::TestWithParam<Row> {};

TEST_P(CheckTable, VerdictAndAdvice) {
  const Row& row = GetParam();
  const auto results = check::evaluate(row.seen, kOrigin);
  ASSERT_EQ(results.size(), check::allChecks().size());
  const CheckResult& r = find(results, row.id);
  EXPECT_EQ(r.verdict, row.verdict) << row.name;
  if (!row.finding.empty()) {
    EXPECT_EQ(r.finding, row.finding) << row.name;
  }
  if (!row.advice.empty()) {
    EXPECT_EQ(r.advice, row.advice) << row.name;
  }
  EXPECT_EQ(r.details, row.details) << row.name;
}

const std::string kFramingAdvice =
    "send the header \"Content-Security-Policy: frame-ancestors 'self' mirvolt://localhost\"";

INSTANTIATE_TEST_SUITE_P(
    Checks, CheckTable,
    testing::Values(
        Row{"no answer in time", Observations{}, CheckId::Reachable, Verdict::Fail,
            "Mirvolt cannot reach dash.example.com: no answer before the wait ended", ""},
        Row{"no answer: nothing else is checked", Observations{}, CheckId::Cookies, Verdict::Skip,
            "not checked: the dashboard's document was not shown", ""},
        Row{"no answer: no certificate to judge", Observations{}, CheckId::Certificate,
            Verdict::Skip, "not checked: no answer arrived", ""},
        Row{"refused", with([](Observations& o) {
              o.document = {};
              o.document.networkError = NetworkError::Refused;
            }),
            CheckId::Reachable, Verdict::Fail,
            "Mirvolt cannot reach dash.example.com: nothing answers on port 9443.",
            "make https://dash.example.com:9443/ answer over https from the users' machines"},
        Row{"refused: no certificate to judge", with([](Observations& o) {
              o.document = {};
              o.document.networkError = NetworkError::Refused;
            }),
            CheckId::Certificate, Verdict::Skip, "not checked: no answer arrived", ""},
        Row{"an error page", with([](Observations& o) { o.document = answered(503); }),
            CheckId::Reachable, Verdict::Fail,
            "Mirvolt cannot show dash.example.com: the site answered with HTTP status 503.", ""},
        Row{"untrusted, yet reached", with([](Observations& o) {
              o.document = {};
              o.document.tlsProblems = kTlsUnknownIssuer;
            }),
            CheckId::Reachable, Verdict::Ok, "dash.example.com answers over https", ""},
        Row{"untrusted", with([](Observations& o) {
              o.document = {};
              o.document.tlsProblems = kTlsExpired;
            }),
            CheckId::Certificate, Verdict::Fail,
            "Mirvolt cannot reach dash.example.com: the site's certificate is not trusted "
            "(expired).",
            ""},
        Row{"untrusted: framing not known", with([](Observations& o) {
              o.document = {};
              o.document.tlsProblems = kTlsExpired;
            }),
            CheckId::Framing, Verdict::Skip, "not checked: no answer arrived", ""},
        Row{"X-Frame-Options", with([](Observations& o) { o.document = answered(200, "DENY"); }),
            CheckId::Framing, Verdict::Fail, "", kFramingAdvice + " and no X-Frame-Options"},
        // The engine stops such a load itself: what it reports is a cancelled load with headers.
        Row{"X-Frame-Options, the load cancelled", with([](Observations& o) {
              o.document = answered(200, "sameorigin");
              o.document.networkError = NetworkError::Cancelled;
            }),
            CheckId::Framing, Verdict::Fail, "", kFramingAdvice + " and no X-Frame-Options"},
        Row{"frame-ancestors keeps its sources", with([](Observations& o) {
              o.document =
                  answered(200, "", "default-src 'self'; frame-ancestors 'self' https://a.example");
            }),
            CheckId::Framing, Verdict::Fail, "",
            "send the header \"Content-Security-Policy: frame-ancestors 'self' https://a.example "
            "mirvolt://localhost\""},
        Row{"frame-ancestors naming the host page", with([](Observations& o) {
              o.document = answered(200, "deny", "frame-ancestors 'self' mirvolt://localhost");
            }),
            CheckId::Framing, Verdict::Ok, "the host page may frame it", ""},
        Row{"script errors, the first five listed",
            with([](Observations& o) {
              o.scriptErrors = {"e1", "e2\nnext", "e3", "e4", "e5", "e6"};
            }),
            CheckId::ScriptErrors,
            Verdict::Fail,
            "6 uncaught script errors in the frame",
            "",
            {"e1", "e2 next", "e3", "e4", "e5"}},
        Row{"a script error that would reorder the report's line",
            with([](Observations& o) { o.scriptErrors = {"Error: in \u202Esj.nimda\xC2\x9B"}; }),
            CheckId::ScriptErrors,
            Verdict::Fail,
            "1 uncaught script error in the frame",
            "",
            {"Error: in sj.nimda "}},
        Row{"a script error of exactly the longest line, and one a byte longer",
            with([](Observations& o) {
              o.scriptErrors = {std::string(300, 'e'), std::string(301, 'f')};
            }),
            CheckId::ScriptErrors,
            Verdict::Fail,
            "",
            "",
            {std::string(300, 'e'), std::string(300, 'f') + "..."}},
        Row{"the frame's fragment kept",
            with([](Observations& o) { o.frameFragment = "#macos-frame"; }), CheckId::ScriptErrors,
            Verdict::Ok, "no uncaught script error", ""},
        Row{"the frame's fragment replaced",
            with([](Observations& o) { o.frameFragment = "#/home"; }), CheckId::ScriptErrors,
            Verdict::Warn,
            "no uncaught script error, but the page replaced the frame's fragment #macos-frame "
            "with \"#/home\"",
            "check that the page works when it starts with #macos-frame; treat the fragment "
            "#macos-frame, with which the frame always starts, as no fragment of your own (see "
            "docs/dashboards.md)"},
        Row{"the frame's fragment taken away", with([](Observations& o) { o.frameFragment = ""; }),
            CheckId::ScriptErrors, Verdict::Warn,
            "no uncaught script error, but the page replaced the frame's fragment #macos-frame "
            "with \"\"",
            ""},
        Row{"an error naming the frame's fragment",
            with([](Observations& o) {
              o.frameFragment = "#macos-frame";
              o.scriptErrors = {"Error: no session macos-frame"};
            }),
            CheckId::ScriptErrors,
            Verdict::Fail,
            "1 uncaught script error in the frame",
            "fix the errors listed; inside Mirvolt the document runs in a cross-site frame of "
            "mirvolt://localhost, with its sandbox, and with the user's locale as "
            "navigator.language; one names the frame's fragment: treat the fragment "
            "#macos-frame, with which the frame always starts, as no fragment of your own (see "
            "docs/dashboards.md)",
            {"Error: no session macos-frame"}},
        Row{"a session cookie and a lasting insecure one",
            with([](Observations& o) {
              o.cookies = {{"sid", true, true}, {"prefs", false, false}};
            }),
            CheckId::Cookies,
            Verdict::Warn,
            "sets 2 cookies: session cookies do not survive a restart, so a sign-in kept in one is "
            "lost and cookies "
            "without Secure",
            "add Max-Age=<seconds> (or Expires=<date>) to each cookie that must outlive a run and "
            "add Secure to "
            "every cookie",
            {"sid: a session cookie, gone when Mirvolt restarts, Secure",
             "prefs: kept across a restart, not Secure"}},
        Row{"a lasting Secure cookie",
            with([](Observations& o) {
              o.cookies = {{"sid", false, true}};
            }),
            CheckId::Cookies,
            Verdict::Ok,
            "sets 1 cookie, each kept across a restart and Secure",
            "",
            {"sid: kept across a restart, Secure"}},
        Row{"three kinds of storage",
            with([](Observations& o) { o.localStorage = o.sessionStorage = o.indexedDb = true; }),
            CheckId::Storage, Verdict::Warn,
            "writes IndexedDB, which the frame keeps within a run only: a sign-in kept there is "
            "gone when Mirvolt restarts",
            "keep the sign-in and what else must survive a restart in localStorage, a cookie with "
            "Max-Age or on the server"},
        Row{"IndexedDB alone", with([](Observations& o) { o.indexedDb = true; }), CheckId::Storage,
            Verdict::Warn,
            "writes IndexedDB, which the frame keeps within a run only: a sign-in kept there is "
            "gone when Mirvolt restarts",
            ""},
        Row{"localStorage and sessionStorage",
            with([](Observations& o) { o.localStorage = o.sessionStorage = true; }),
            CheckId::Storage, Verdict::Ok,
            "writes localStorage (kept across a restart) and sessionStorage (ends with the run)",
            ""},
        Row{"no storage", shown(), CheckId::Storage, Verdict::Ok,
            "writes no localStorage, sessionStorage or IndexedDB", ""},
        Row{"no theme answer", with([](Observations& o) { o.themeAnswer.reset(); }),
            CheckId::ThemeProtocol, Verdict::Warn,
            "no valid theme-change message within 2.0 s of {\"type\":\"request-theme\"}; the host "
            "page follows the "
            "system appearance",
            ""},
        Row{"a theme answer", shown(), CheckId::ThemeProtocol, Verdict::Ok,
            "answered {\"type\":\"request-theme\"} with a theme-change message after 50 ms", ""},
        Row{"a theme answer after exactly a second",
            with([](Observations& o) { o.themeAnswer = 1.0; }), CheckId::ThemeProtocol, Verdict::Ok,
            "answered {\"type\":\"request-theme\"} with a theme-change message after 1.0 s", ""},
        Row{"the same in both appearances", with([](Observations& o) { o.coloursDiffer = false; }),
            CheckId::ColourScheme, Verdict::Warn, "looks the same in a light and a dark appearance",
            ""},
        Row{"no screenshots", with([](Observations& o) { o.coloursDiffer.reset(); }),
            CheckId::ColourScheme, Verdict::Skip, "not checked: the screenshots could not be taken",
            ""},
        Row{"camera and microphone", with([](Observations& o) { o.camera = o.microphone = true; }),
            CheckId::MediaCapture, Verdict::Warn,
            "asks for the camera and the microphone, which Mirvolt grants inside the host page "
            "without a prompt",
            "start capture only after the user asked for it in the dashboard itself"},
        Row{"no links", shown(), CheckId::NewWindows, Verdict::Ok,
            "no link or form opens its own pages in a new window", ""},
        Row{"new-window links and a form to its own pages, the rest not",
            with(
                [](Observations& o) {
                  o.links = {
                      {"https://dash.example.com:9443/notebooks/a", "_blank", false, false},
                      {"https://dash.example.com:9443/notebooks/a", "_blank", false, false},
                      {"https://DASH.example.com:9443/terminals/1", "term", false, false},
                      {"https://dash.example.com:9443/tree", "_self", false, false},
                      {"https://dash.example.com:9443/side", "side", true, false},
                      {"https://elsewhere.example/help", "_blank", false, false},
                      {"https://dash.example.com/", "_blank", false, false},
                      {"https://dash.example.com:9443/search", "_NEW", false, false},
                      // The frame's own keywords in any case, and other origins that
                      // look like the dashboard's.
                      {"https://dash.example.com:9443/up", "_TOP", false, false},
                      {"https://dash.example.com:9443/same", "_Self", false, false},
                      {"http://dash.example.com:9443/plain", "_blank", false, false},
                      {"wss://dash.example.com:9443/socket", "_blank", false, false},
                      {"https://www.dash.example.com:9443/", "_blank", false, false},
                      {"https://evil-dash.example.com:9443/", "_blank", false, false},
                      {"https://dash.example.com:9444/", "_blank", false, false},
                      {"https://dash.example.com:9443@evil.example/", "_blank", false, false}};
                }),
            CheckId::NewWindows,
            Verdict::Warn,
            "4 links or forms open its own pages in a new window, which Mirvolt drops with a "
            "notice unless it is built to open them",
            "build Mirvolt with -DMIRVOLT_DASHBOARD_WINDOWS=ON, so that these open in windows of "
            "its own (window.open for the dashboard's origin too)",
            {"https://dash.example.com:9443/notebooks/a",
             "https://DASH.example.com:9443/terminals/1", "https://dash.example.com:9443/search"}},
        Row{"no download links", with([](Observations& o) {
              o.links = {{"https://dash.example.com:9443/files/a.csv", "", false, false}};
            }),
            CheckId::Downloads, Verdict::Ok, "no link with a download attribute", ""},
        Row{"a download link",
            with(
                [](Observations& o) {
                  o.links = {{"blob:https://dash.example.com:9443/5e1f", "", false, true}};
                }),
            CheckId::Downloads,
            Verdict::Warn,
            "1 link downloads a file, which Mirvolt drops with a notice unless it is built to save "
            "them",
            "build Mirvolt with -DMIRVOLT_DOWNLOADS=ON, so that the save dialog saves them "
            "(Content-Disposition: attachment answers and blob: links too)",
            {"blob:https://dash.example.com:9443/5e1f"}},
        Row{"six download links, the first five listed",
            with(
                [](Observations& o) {
                  for (const char* name : {"a", "b", "c", "d", "e", "f"})
                    o.links.push_back({std::string("https://dash.example.com:9443/files/") + name,
                                       "", false, true});
                }),
            CheckId::Downloads,
            Verdict::Warn,
            "6 links download a file, which Mirvolt drops with a notice unless it is built to save "
            "them",
            "",
            {"https://dash.example.com:9443/files/a", "https://dash.example.com:9443/files/b",
             "https://dash.example.com:9443/files/c", "https://dash.example.com:9443/files/d",
             "https://dash.example.com:9443/files/e"}},
        Row{"no answer: links not checked", Observations{}, CheckId::Downloads, Verdict::Skip,
            "not checked: the dashboard's document was not shown", ""}),
    [](const testing::TestParamInfo<Row>& row) {
      std::string name = row.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The page script's report as the check reads it.
TEST(CheckLinks, TheReportIsReadOrGivesNone) {
  using check::LinkSeen;
  struct Case {
    const char* json;
    std::vector<LinkSeen> expected;
  };
  const Case cases[] = {
      {R"([{"address":"https://a/x","target":"_blank","targetsAFrame":false,"download":false}])",
       {{"https://a/x", "_blank", false, false}}},
      {R"([{"address":"https://a/y","download":true},{"target":"_blank"},7,null])",
       {{"https://a/y", "", false, true}}},
      {R"([{"address":"https://a/z","target":3,"download":"yes","targetsAFrame":1}])",
       {{"https://a/z", "", false, false}}},
      {R"({"address":"https://a/x"})", {}},
      {"[{", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(check::parseLinks(c.json), c.expected) << c.json;
}

TEST(CheckReport, StatusIsOneOnlyForAFailure) {
  EXPECT_EQ(check::exitStatus(check::evaluate(shown(), kOrigin)), 0);
  EXPECT_EQ(check::exitStatus(check::evaluate(with([](Observations& o) {
                                                o.themeAnswer.reset();
                                                o.cookies = {{"sid", true, false}};
                                              }),
                                              kOrigin)),
            0);
  EXPECT_EQ(check::exitStatus(
                check::evaluate(with([](Observations& o) { o.scriptErrors = {"x"}; }), kOrigin)),
            1);
}

TEST(CheckReport, JsonCarriesPageTextThatIsNotUtf8) {
  const auto results = check::evaluate(
      with([](Observations& o) { o.scriptErrors = {"bad \xff\xfe byte"}; }), kOrigin);
  const auto json = nlohmann::json::parse(check::jsonReport(kOrigin, results));
  EXPECT_EQ(json["status"], 1);
  EXPECT_EQ(json["checks"][3]["check"], "script-errors");
  EXPECT_EQ(json["checks"][3]["details"][0], "bad \xEF\xBF\xBD\xEF\xBF\xBD byte");
  EXPECT_FALSE(json["checks"][0].contains("advice")) << "advice only for a warning or a failure";
}

TEST(CheckArguments, Table) {
  using check::RunChecks;
  using check::ShowHelp;
  using check::UsageError;
  struct Case {
    std::vector<std::string_view> args;
    check::Command expected;
  };
  auto run = [](std::string origin, bool json = false, int seconds = 30) {
    return RunChecks{origin, json, seconds};
  };
  const Case cases[] = {
      {{"https://a.example"}, run("https://a.example")},
      {{"--json", "https://a.example:8443"}, run("https://a.example:8443", true)},
      {{"https://a.example", "--timeout", "90"}, run("https://a.example", false, 90)},
      {{"--timeout", "1", "https://a.example"}, run("https://a.example", false, 1)},
      {{"--timeout", "300", "https://a.example"}, run("https://a.example", false, 300)},
      {{"https://bad.example/", "--help"}, ShowHelp{}},
      {{},
       UsageError{"no ORIGIN given (usage: mirvolt-check [--json] [--timeout SECONDS] ORIGIN; see "
                  "--help)"}},
      {{"--timeout", "0", "https://a.example"},
       UsageError{"--timeout takes whole seconds from 1 to 300; got \"0\""}},
      {{"--timeout", "301", "https://a.example"},
       UsageError{"--timeout takes whole seconds from 1 to 300; got \"301\""}},
      {{"--timeout", "-5", "https://a.example"},
       UsageError{"--timeout takes whole seconds from 1 to 300; got \"-5\""}},
      {{"https://a.example", "--timeout"},
       UsageError{"--timeout needs a number of seconds (usage: mirvolt-check [--json] [--timeout "
                  "SECONDS] ORIGIN; see --help)"}},
      {{"https://a.example", "https://b.example"},
       UsageError{"one ORIGIN only; got \"https://a.example\" and \"https://b.example\""}},
  };
  for (const Case& c : cases) {
    const check::Command got = check::parseArguments(c.args);
    ASSERT_EQ(got.index(), c.expected.index()) << (c.args.empty() ? "(none)" : c.args.front());
    if (const auto* r = std::get_if<RunChecks>(&got)) {
      const auto& want = std::get<RunChecks>(c.expected);
      EXPECT_EQ(r->origin, want.origin);
      EXPECT_EQ(r->json, want.json);
      EXPECT_EQ(r->loadSeconds, want.loadSeconds);
    } else if (const auto* e = std::get_if<UsageError>(&got)) {
      EXPECT_EQ(e->message, std::get<UsageError>(c.expected).message);
    }
  }
  // A bad origin is a usage error with the origin rule's own text.
  const auto bad = check::parseArguments({"http://a.example"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(bad));
  EXPECT_EQ(std::get<UsageError>(bad).message, checkDashboardOrigin("http://a.example").error());
}

}  // namespace
}  // namespace mirvolt::core
