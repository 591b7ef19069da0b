/*
 * Judges what one load of a dashboard showed and words the outcome. evaluate first asks
 * diagnoseFrameLoad why the frame failed, if it did, and settles reachability, certificate and
 * framing from that cause; only when the document settled without a cause do the per-topic checks
 * read the rest of the observations. textReport, jsonReport and exitStatus then work from the same
 * list of results, so they agree with one another. Check names and help lines come from the one
 * constant table kChecks, and no function here keeps state between calls. parseArguments and
 * helpText are the command-line side and need no observations.
 */
#include "check/rules/dashboard_check.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>

#include "check/rules/dashboard_origin_rule.hpp"
#include "check/rules/page_requests.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/product.hpp"
#include "core/text/app_origin.hpp"
#include "core/text/joined.hpp"
#include "core/text/shown_text.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core::check {
namespace {

// The texts name the product the check stands in for: Mirvolt, or a branded build's name.
constexpr std::string_view kCertificateHelpStart =
    "the site's certificate is trusted by the system, as ";
constexpr std::string_view kCertificateHelpEnd = " never accepts another";
// Start and end pieces carry their own spaces at the joint, since kJoined gets nothing else to put
// between them and the product's name.
constexpr std::string_view kMediaHelpStart = "whether it asks for the camera or microphone, which ";
constexpr std::string_view kMediaHelpEnd = " grants without a prompt";

std::string productName() { return std::string(product::kName); }
std::string checkProgram() { return std::string(product::kProgramName) + "-check"; }

// Source of each check's printed name and help line: checkName looks ids up here, and textReport
// and helpText take their column width from its longest name. evaluate returns its results in this
// same order, so a new check needs an entry here and a result on both of evaluate's return paths.
// The table is constexpr, which is why the lines that name the product are joined at compile time
// instead of built as strings.
constexpr std::array<CheckInfo, 11> kChecks{{
    {CheckId::Reachable, "reachable",
     "the dashboard's address answers over https from this machine"},
    {CheckId::Certificate, "certificate",
     kJoined<kCertificateHelpStart, product::kName, kCertificateHelpEnd>},
    {CheckId::Framing, "framing",
     "no X-Frame-Options or frame-ancestors policy forbids the host page mirvolt://localhost to "
     "frame it"},
    {CheckId::ScriptErrors, "script-errors",
     "the dashboard's document runs without an uncaught script error (the first 5 listed)"},
    {CheckId::Cookies, "cookies",
     "each cookie it sets by name: kept across a restart (not a session cookie), and Secure"},
    {CheckId::Storage, "storage",
     "whether it writes IndexedDB, which its frame loses at a restart (Mirvolt keeps its "
     "localStorage; sessionStorage ends with the run, as in a browser)"},
    {CheckId::ThemeProtocol, "theme-protocol",
     "it answers the host page's {\"type\":\"request-theme\"} with a valid theme-change message "
     "within 2 s"},
    {CheckId::ColourScheme, "colour-scheme",
     "its colours follow prefers-color-scheme (one screenshot in a light and one in a dark "
     "appearance)"},
    {CheckId::MediaCapture, "media-capture",
     kJoined<kMediaHelpStart, product::kName, kMediaHelpEnd>},
    {CheckId::NewWindows, "new-windows",
     "whether links or forms open its own pages in a new window, which a build opens only with "
     "MIRVOLT_DASHBOARD_WINDOWS"},
    {CheckId::Downloads, "downloads",
     "whether links download files, which a build saves only with MIRVOLT_DOWNLOADS"},
}};

// The slash turns the bare origin into a full address for Url::parse. If parsing still fails, the
// whole origin is used, so the findings always have something to name.
std::string hostOf(std::string_view origin) {
  const auto url = Url::parse(std::string(origin) + "/");
  return url ? url.value().host : std::string(origin);
}

// Details start empty; checks that list single items, such as cookies or script errors, append
// them to the returned value.
CheckResult result(CheckId id, Verdict verdict, std::string finding, std::string advice = {}) {
  return CheckResult{id, verdict, std::move(finding), {}, std::move(advice)};
}

// Carries no advice, because a skipped check has found nothing to change. It also leaves the exit
// status alone, which looks for Fail only.
CheckResult skipped(CheckId id, std::string_view why) {
  return result(id, Verdict::Skip, "not checked: " + std::string(why));
}

// Joins the parts as a sentence would: with three parts, the second follows ", " and the third "
// and ", giving "a, b and c". Two parts give "a and b", one part stands alone, and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// Below one second the time is rounded to whole milliseconds by adding a half before the cast, so
// 0.0126 becomes 12.6 + 0.5 = 13.1 and prints "13 ms". From one second on it keeps one decimal, so
// 2 prints "2.0 s".
std::string seconds(double s) {
  char text[32];
  if (s < 1)
    std::snprintf(text, sizeof text, "%d ms", static_cast<int>(s * 1000 + 0.5));
  else
    std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// One line of text a page chose (an error message, a cookie's name), as the window shows one:
// one entry stays one line of the report, in the order of its characters.
std::string oneLine(std::string_view text) {
  constexpr std::size_t kMax = 300;
  return shownText(text, kMax);
}

// The frame's address always starts with the host page's fragment: a page that takes the
// fragment for state of its own (a session id, a route) meets it on a user's first visit.
CheckResult scriptErrorsCheck(const Observations& seen) {
  const std::string fragment(core::protocol::kFrameFragment);
  const std::string fragmentAdvice = "treat the fragment " + fragment +
                                     ", with which the frame always starts, as no fragment "
                                     "of your own (see docs/dashboards.md)";
  // An unset frameFragment means that nothing is known about the fragment, and that does not count
  // as replaced.
  const bool replaced = seen.frameFragment && *seen.frameFragment != fragment;
  // Without errors the verdict is at worst a warning: a replaced fragment shows that the page uses
  // the fragment itself, not that anything broke.
  if (seen.scriptErrors.empty()) {
    if (!replaced) return result(CheckId::ScriptErrors, Verdict::Ok, "no uncaught script error");
    return result(
        CheckId::ScriptErrors, Verdict::Warn,
        "no uncaught script error, but the page replaced the frame's fragment " + fragment +
            " with \"" + oneLine(*seen.frameFragment) + "\"",
        "check that the page works when it starts with " + fragment + "; " + fragmentAdvice);
  }
  // The search drops the fragment's first character, so an error that quotes only the rest of it
  // still matches. One such error is enough to add the fragment advice to the general one.
  const bool failedOnFragment =
      std::any_of(seen.scriptErrors.begin(), seen.scriptErrors.end(),
                  [&](const std::string& e) { return e.find(fragment.substr(1)) != e.npos; });
  std::string advice =
      "fix the errors listed; inside " + productName() +
      " the document runs in a cross-site frame of "
      "mirvolt://localhost, with its sandbox, and with the user's locale as navigator.language";
  if (failedOnFragment) advice += "; one names the frame's fragment: " + fragmentAdvice;
  // The finding counts every error seen, while the details stop at kListedScriptErrors, so a page
  // that throws in a loop cannot flood the report and the true number stays visible.
  CheckResult r = result(
      CheckId::ScriptErrors, Verdict::Fail,
      std::to_string(seen.scriptErrors.size()) +
          (seen.scriptErrors.size() == 1 ? " uncaught script error" : " uncaught script errors") +
          " in the frame",
      advice);
  for (std::size_t i = 0; i < seen.scriptErrors.size() && i < kListedScriptErrors; ++i)
    r.details.push_back(oneLine(seen.scriptErrors[i]));
  return r;
}

// Lists every cookie in the details, good or bad, while two flags collect what is wrong across all
// of them. One session cookie or one cookie without Secure is enough for a warning; cookies never
// cause a failure.
CheckResult cookiesCheck(const Observations& seen) {
  if (seen.cookies.empty()) return result(CheckId::Cookies, Verdict::Ok, "sets no cookie");
  CheckResult r = result(CheckId::Cookies, Verdict::Ok, "");
  bool session = false, insecure = false;
  for (const CookieSeen& c : seen.cookies) {
    std::string line = oneLine(c.name) + ": ";
    line += c.session ? "a session cookie, gone when " + productName() + " restarts"
                      : std::string("kept across a restart");
    line += c.secure ? ", Secure" : ", not Secure";
    r.details.push_back(std::move(line));
    session = session || c.session;
    insecure = insecure || !c.secure;
  }
  const std::string count =
      std::to_string(seen.cookies.size()) + (seen.cookies.size() == 1 ? " cookie" : " cookies");
  // Reached with both flags clear only if every cookie passed, so the finding can say "each". The
  // verdict is still the Ok it was created with.
  if (!session && !insecure) {
    r.finding = "sets " + count + ", each kept across a restart and Secure";
    return r;
  }
  r.verdict = Verdict::Warn;
  // Problems and fixes are filled in pairs, so the advice follows the order of the finding. A
  // Secure session cookie beside a lasting one without Secure sets both flags: the finding starts
  // "sets 2 cookies: " and joins both problems with " and ", and the advice joins both fixes
  // likewise.
  std::vector<std::string> problems, fixes;
  if (session) {
    problems.push_back(
        "session cookies do not survive a restart, so a sign-in kept in one is lost");
    fixes.push_back(
        "add Max-Age=<seconds> (or Expires=<date>) to each cookie that must outlive a run");
  }
  if (insecure) {
    problems.push_back("cookies without Secure");
    fixes.push_back("add Secure to every cookie");
  }
  r.finding = "sets " + count + ": " + joined(problems);
  r.advice = joined(fixes);
  return r;
}

// Mirvolt saves the frame's localStorage itself (core/storage); sessionStorage ends with the
// run as in a browser. IndexedDB cannot be carried over the same way (its values are structured
// clones, its databases versioned and indexed, and a page can hold transactions open), so what
// a dashboard keeps there, a sign-in above all, is gone at every restart.
CheckResult storageCheck(const Observations& seen) {
  // Collected for the Ok finding only: when IndexedDB was written, the warning is returned without
  // naming the other kinds.
  std::vector<std::string> kinds;
  if (seen.localStorage) kinds.emplace_back("localStorage (kept across a restart)");
  if (seen.sessionStorage) kinds.emplace_back("sessionStorage (ends with the run)");
  if (seen.indexedDb)
    return result(CheckId::Storage, Verdict::Warn,
                  "writes IndexedDB, which the frame keeps within a run only: a sign-in kept "
                  "there is gone when " +
                      productName() + " restarts",
                  "keep the sign-in and what else must survive a restart in localStorage, a "
                  "cookie with Max-Age or on the server");
  if (kinds.empty())
    return result(CheckId::Storage, Verdict::Ok,
                  "writes no localStorage, sessionStorage or IndexedDB");
  return result(CheckId::Storage, Verdict::Ok, "writes " + joined(kinds));
}

// Tests for an answer first, and only then tells a request that was never sent from one that got
// no valid reply. Both of those are warnings with the same advice, since the host page can fall
// back to the system appearance.
CheckResult themeCheck(const Observations& seen) {
  // The messages as the dashboard sees them, from the names the host page is built with.
  const auto typed = [](std::string_view type) {
    // Leaves the object open on purpose: the request closes it at once with "}", while the advice
    // goes on with the theme field before closing it.
    return "{\"type\":\"" + std::string(type) + "\"";
  };
  const std::string request = typed(core::protocol::kRequestThemeType) + "}";
  if (seen.themeAnswer)
    return result(
        CheckId::ThemeProtocol, Verdict::Ok,
        "answered " + request + " with a theme-change message after " + seconds(*seen.themeAnswer));
  const std::string advice = "answer " + request + " from the origin " + std::string(kAppOrigin) +
                             " with " + typed(core::protocol::kThemeChangeType) +
                             ",\"theme\":\"dark\"} or \"light\", posted to the host page's window "
                             "(mirvolt-theme.js does it; see docs/dashboards.md)";
  if (!seen.themeRequested)
    return result(CheckId::ThemeProtocol, Verdict::Warn,
                  "the host page's frame never finished loading, so it sent no " + request, advice);
  return result(CheckId::ThemeProtocol, Verdict::Warn,
                "no valid theme-change message within " + seconds(kThemeAnswerSeconds) + " of " +
                    request + "; the host page follows the system appearance",
                advice);
}

// coloursDiffer has three states: unset when there was no pair of screenshots to compare, which
// skips the check, otherwise whether the two looked different. Testing the optional before its
// value keeps a missing screenshot from being reported as a dashboard that ignores the appearance.
CheckResult colourCheck(const Observations& seen) {
  if (!seen.coloursDiffer)
    return skipped(CheckId::ColourScheme, "the screenshots could not be taken");
  if (*seen.coloursDiffer)
    return result(CheckId::ColourScheme, Verdict::Ok,
                  "looks different in a light and a dark appearance");
  return result(CheckId::ColourScheme, Verdict::Warn,
                "looks the same in a light and a dark appearance",
                "follow the system's choice with @media (prefers-color-scheme: dark) in the styles "
                "(and report the theme through the theme protocol)");
}

// Asking for a device is a warning and not a failure, as the request is granted; the advice
// concerns when the dashboard asks.
CheckResult mediaCheck(const Observations& seen) {
  std::vector<std::string> devices;
  if (seen.camera) devices.emplace_back("the camera");
  if (seen.microphone) devices.emplace_back("the microphone");
  if (devices.empty())
    return result(CheckId::MediaCapture, Verdict::Ok, "asks for no camera or microphone");
  return result(CheckId::MediaCapture, Verdict::Warn,
                "asks for " + joined(devices) + ", which " + productName() +
                    " grants inside the host page without a prompt",
                "start capture only after the user asked for it in the dashboard itself");
}

}  // namespace

// The span views the constant table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const CheckInfo> allChecks() { return kChecks; }

std::string_view checkName(CheckId id) {
  for (const CheckInfo& c : kChecks)
    if (c.id == id) return c.name;
  // Reached only for an id without an entry in kChecks; the report then shows a question mark in
  // place of the name.
  return "?";
}

// The words appear in both the text and the JSON report. textReport pads them to six characters,
// so a longer word would be cut there.
std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Warn: return "warn";
    case Verdict::Fail: return "fail";
    case Verdict::Skip: return "skip";
  }
  return "?";
}

// Builds the frame-ancestors directive that would let the host page in while keeping the sources
// the site already allows. For "frame-ancestors 'none'" the only source is dropped, the empty list
// becomes 'self', and the result is "frame-ancestors 'self'" followed by the host page's origin.
// An empty policy gives the same.
std::string frameAncestorsToSend(std::string_view contentSecurityPolicy) {
  const std::string app(kAppOrigin);
  std::vector<std::string> sources;
  // The first policy's directive, whose sources are kept beside the host page's origin.
  if (const auto directives = frameAncestorsOf(contentSecurityPolicy); !directives.empty()) {
    for (std::string_view word : directives.front().sources) {
      const std::string source(word);
      // 'none' has a meaning only as the sole source, so it must not stand beside the added
      // origin. The host page's origin is dropped here because it is appended at the end, which
      // keeps it from appearing twice. Both comparisons ignore ASCII case, but kept sources retain
      // their spelling.
      if (asciiLower(source) != "'none'" && asciiLower(source) != app) sources.push_back(source);
    }
  }
  if (sources.empty()) sources.emplace_back("'self'");
  std::string out = "frame-ancestors";
  for (const std::string& s : sources) out += " " + s;
  return out + " " + app;
}

// Returns one result for each entry of kChecks, in the table's order, whichever path is taken:
// three about the connection, then eight about the running document, which are either all
// evaluated or all skipped.
std::vector<CheckResult> evaluate(const Observations& seen, std::string_view origin) {
  std::vector<CheckResult> out;
  const std::string host = hostOf(origin);
  const FrameLoadReport& doc = seen.document;
  // No cause is looked for while the document has not settled, so an empty cause alone does not
  // mean success. Every test for success below therefore looks at documentSettled as well.
  const auto cause = seen.documentSettled ? diagnoseFrameLoad(doc, kAppOrigin) : std::nullopt;
  // False for every kind when there is no cause, which lets the branches below ask about a kind
  // without checking the optional first.
  const auto is = [&cause](FrameCauseKind kind) { return cause && cause->kind == kind; };
  const std::string text = cause ? frameFailureText(*cause, origin) : std::string();

  // Reachable and certificate: a handshake refused over the certificate still reached it.
  if (!seen.documentSettled) {
    // This case has to come before the questions about the cause: with no cause set, an unsettled
    // load would otherwise fall through to the last branch and be reported as reachable.
    out.push_back(
        result(CheckId::Reachable, Verdict::Fail,
               productName() + " cannot reach " + host + ": no answer before the wait ended",
               "make " + std::string(origin) +
                   "/ answer from this machine, and quickly (or give it longer with --timeout)"));
  } else if (is(FrameCauseKind::Network) || is(FrameCauseKind::ErrorStatus)) {
    // Both kinds share the text of the diagnosis and differ in the advice: a network failure needs
    // the server to answer at all, an error status needs it to answer with the page.
    out.push_back(
        result(CheckId::Reachable, Verdict::Fail, text,
               is(FrameCauseKind::Network)
                   ? "make " + std::string(origin) + "/ answer over https from the users' machines"
                   : "answer " + std::string(origin) + "/ with the dashboard's page (status 200)"));
  } else if (is(FrameCauseKind::Certificate)) {
    out.push_back(result(CheckId::Reachable, Verdict::Ok, host + " answers over https"));
  } else {
    out.push_back(
        result(CheckId::Reachable, Verdict::Ok,
               host + " answers over https (HTTP status " + std::to_string(doc.status) + ")"));
  }

  // An error status still counts as connected, as it arrived over an accepted certificate. Such a
  // load gives Reachable fail, Certificate ok and Framing ok, and the eight document checks are
  // skipped.
  const bool connected = seen.documentSettled && !is(FrameCauseKind::Network);
  if (is(FrameCauseKind::Certificate))
    out.push_back(result(CheckId::Certificate, Verdict::Fail, text,
                         "serve a certificate for " + host +
                             " with its full chain from an authority the system trusts; " +
                             productName() +
                             " "
                             "never accepts an untrusted certificate"));
  else if (connected)
    out.push_back(result(CheckId::Certificate, Verdict::Ok, "trusted"));
  else
    out.push_back(skipped(CheckId::Certificate, "no answer arrived"));

  // Narrower than connected: after a refused certificate no response headers were received, so
  // nothing can be said about framing and that check is skipped.
  const bool answered = connected && !is(FrameCauseKind::Certificate);
  if (is(FrameCauseKind::Framing)) {
    // The existing policy is passed on only if it is the header that blocked the frame, so its
    // other sources are kept in the suggestion. Otherwise the empty text yields a directive with
    // 'self' and the host page's origin. The cause can be dereferenced here because it was just
    // found to be of the Framing kind.
    const bool byPolicy = cause->header.starts_with("Content-Security-Policy");
    std::string advice = "send the header \"Content-Security-Policy: " +
                         frameAncestorsToSend(byPolicy ? doc.contentSecurityPolicy : "") + "\"";
    // Asked for whenever the site sent that header, even if the policy was named as the cause, so
    // that following the advice does not leave a second header in the way.
    if (!doc.xFrameOptions.empty()) advice += " and no X-Frame-Options";
    out.push_back(result(CheckId::Framing, Verdict::Fail, text, advice));
  } else if (answered) {
    out.push_back(result(CheckId::Framing, Verdict::Ok, "the host page may frame it"));
  } else {
    out.push_back(skipped(CheckId::Framing, "no answer arrived"));
  }

  // The remaining checks need the dashboard's document running in the frame.
  if (!seen.documentSettled || cause) {
    // Any cause ends the evaluation here, because without the document the observations would be
    // empty and read as good news: no script error, no cookie, no storage. Skipping keeps those
    // from being reported as ok.
    const std::string why = "the dashboard's document was not shown";
    for (CheckId id :
         {CheckId::ScriptErrors, CheckId::Cookies, CheckId::Storage, CheckId::ThemeProtocol,
          CheckId::ColourScheme, CheckId::MediaCapture, CheckId::NewWindows, CheckId::Downloads})
      out.push_back(skipped(id, why));
    return out;
  }

  // The order of these calls is the order of the report and matches the skipped list above.
  out.push_back(scriptErrorsCheck(seen));
  out.push_back(cookiesCheck(seen));
  out.push_back(storageCheck(seen));
  out.push_back(themeCheck(seen));
  out.push_back(colourCheck(seen));
  out.push_back(mediaCheck(seen));
  out.push_back(newWindowsCheck(seen.links, origin));
  out.push_back(downloadsCheck(seen.links));
  return out;
}

// Only Fail gives 1; warnings and skipped checks leave it at 0, and so does an empty list. The
// status 2 named in the help text is not produced here.
int exitStatus(const std::vector<CheckResult>& results) {
  return std::any_of(results.begin(), results.end(),
                     [](const CheckResult& r) { return r.verdict == Verdict::Fail; })
             ? 1
             : 0;
}

std::string textReport(const std::vector<CheckResult>& results) {
  std::size_t width = 0;
  for (const CheckInfo& c : kChecks) width = std::max(width, c.name.size());
  std::string out;
  // Lines up details and advice under the finding: 6 characters for the verdict, the longest name,
  // then 2 spaces. The longest name is "theme-protocol" with 14 characters, so the indent is 22.
  const std::string indent(6 + width + 2, ' ');
  for (const CheckResult& r : results) {
    std::string verdict(verdictName(r.verdict));
    std::string name(checkName(r.id));
    // resize pads with spaces here, since the verdict words have at most 4 characters and no name
    // is longer than width; at least two spaces follow each column.
    verdict.resize(6, ' ');
    name.resize(width + 2, ' ');
    out += verdict + name + r.finding + "\n";
    for (const std::string& d : r.details) out += indent + "- " + d + "\n";
    // Advice is printed for a warning or a failure only, and a result without advice gets no empty
    // advice line.
    if (!r.advice.empty() && (r.verdict == Verdict::Warn || r.verdict == Verdict::Fail))
      out += indent + "advice: " + r.advice + "\n";
  }
  return out;
}

// Uses ordered_json so that the keys come out in the order they are set here; the plain json type
// would sort them. The details are present for each check, as an empty array if there are none,
// while the advice key exists only for warn and fail, so a reader must treat it as optional.
std::string jsonReport(std::string_view origin, const std::vector<CheckResult>& results) {
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const CheckResult& r : results) {
    nlohmann::ordered_json c;
    c["check"] = checkName(r.id);
    c["verdict"] = verdictName(r.verdict);
    c["finding"] = r.finding;
    c["details"] = r.details;
    if (r.verdict == Verdict::Warn || r.verdict == Verdict::Fail) c["advice"] = r.advice;
    checks.push_back(std::move(c));
  }
  nlohmann::ordered_json report;
  report["origin"] = origin;
  // Computed by the same function as the text report's exit status, so the JSON carries the number
  // that belongs to its own list of results.
  report["status"] = exitStatus(results);
  report["checks"] = std::move(checks);
  // Page-chosen text may hold bytes that are not UTF-8: replaced, never thrown over.
  return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Reads the arguments from left to right and returns at the first one that decides the outcome, so
// --help wins over a mistake that comes after it but not over one before it. Options may stand
// before or after ORIGIN, and a repeated --timeout takes the last value.
Command parseArguments(const std::vector<std::string_view>& args) {
  const std::string usage =
      " (usage: " + checkProgram() + " [--json] [--timeout SECONDS] ORIGIN; see --help)";
  RunChecks run;
  std::optional<std::string_view> origin;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") return ShowHelp{};
    if (a == "--json") {
      run.json = true;
    } else if (a == "--timeout") {
      // Checked before the index moves on, since the next line reads the following argument. That
      // argument is taken as the value whatever it looks like: in "--timeout --json" the text
      // "--json" is refused as a number.
      if (i + 1 == args.size()) return UsageError{"--timeout needs a number of seconds" + usage};
      const std::string_view v = args[++i];
      int value = 0;
      // At most three digits are let through, so std::stoi can neither throw nor overflow. "007"
      // is read as 7 and "300" is accepted; "0" and "301" fail the range, and "1000", "-5" and an
      // empty value fail the digit test.
      const bool digits =
          !v.empty() && v.size() <= 3 &&
          std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) value = std::stoi(std::string(v));
      if (!digits || value < 1 || value > 300)
        return UsageError{"--timeout takes whole seconds from 1 to 300; got \"" + std::string(v) +
                          "\""};
      run.loadSeconds = value;
    } else if (a.starts_with("-")) {
      // Anything else that starts with a dash lands here, a lone "-" included, so it is never
      // taken for the ORIGIN.
      return UsageError{"unknown option \"" + std::string(a) + "\"" + usage};
    } else if (origin) {
      return UsageError{"one ORIGIN only; got \"" + std::string(*origin) + "\" and \"" +
                        std::string(a) + "\""};
    } else {
      origin = a;
    }
  }
  if (!origin) return UsageError{"no ORIGIN given" + usage};
  // The origin is checked after the loop, so a mistake in the options is reported first. What is
  // kept is the value checkDashboardOrigin returns, not the argument as typed.
  auto checked = checkDashboardOrigin(*origin);
  if (!checked) return UsageError{checked.error()};
  run.origin = std::move(checked.value());
  return run;
}

std::string helpText() {
  std::string out =
      "Usage: " + checkProgram() +
      " [--json] [--timeout SECONDS] ORIGIN\n"
      "\n"
      "Loads the dashboard at ORIGIN (https://host[:port], as " +
      productName() + " is built with it) the way\n" + productName() +
      " shows it: the same host page at mirvolt://localhost, frame attributes, sandbox and\n"
      "allow lists, web engine settings and cookie policy. It waits for the frame to settle (at\n"
      "most SECONDS, default 30, then 2 s for the theme answer) and prints one line per check:\n"
      "\n";
  // The list of checks is built from kChecks, so a new entry shows up in the help by itself; names
  // are padded to the longest one plus two spaces.
  std::size_t width = 0;
  for (const CheckInfo& c : kChecks) width = std::max(width, c.name.size());
  for (const CheckInfo& c : kChecks) {
    std::string name(c.name);
    name.resize(width + 2, ' ');
    out += "  " + name + std::string(c.help) + "\n";
  }
  out +=
      "\n"
      "Each line says ok, warn, fail or skip (not checked, as an earlier check failed); a warning\n"
      "or a failure is followed by what to change on the dashboard's side.\n"
      "\n"
      "  --json            the report as one JSON object on standard output\n"
      "  --timeout SECONDS how long the dashboard's document may take, 1 to 300 (default 30)\n"
      "\n"
      "Exit status: 0 when no check fails, 1 when one fails, 2 on a usage error or when the\n"
      "checks cannot run. Without a display it starts its own Xvfb. It keeps the dashboard's\n"
      "cookies and storage in a throw-away folder, removed when it ends, and never touches\n" +
      productName() + "'s own data folder, so a check changes nothing the app keeps.\n";
  return out;
}

}  // namespace mirvolt::core::check
