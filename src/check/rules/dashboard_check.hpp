// mirvolt-check's decisions, platform-neutral: what each check found in what the engine
// observed while it loaded a dashboard in the host page, whether that is ok, a warning or a
// failure, what the dashboard's authors should change, and the report in text or JSON.
// The frame document's causes and texts are the window's own (shell/frame_failure.hpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/notices/frame_failure.hpp"

namespace mirvolt::core::check {

enum class CheckId {
  Reachable,      ///< the document's https request got an answer
  Certificate,    ///< the site's certificate is trusted
  Framing,        ///< no header forbids the host page to frame it
  ScriptErrors,   ///< the document's scripts ran without an uncaught error, and kept the
                  ///< frame's fragment or replaced it without failing on it
  Cookies,        ///< each cookie: kept across a restart, Secure
  Storage,        ///< localStorage, sessionStorage or IndexedDB written
  ThemeProtocol,  ///< the theme request answered with a valid theme-change in time
  ColourScheme,   ///< the dashboard's colours follow prefers-color-scheme
  MediaCapture,   ///< camera or microphone requested
  NewWindows,     ///< links or forms that open the dashboard's own pages in a new window
  Downloads,      ///< links that download a file
};

enum class Verdict { Ok, Warn, Fail, Skip };

struct CheckInfo {
  CheckId id;
  std::string_view name;  ///< as printed and in JSON: "reachable", "theme-protocol", ...
  std::string_view help;  ///< the one line of --help
};

/// Every check, in the order they are reported.
[[nodiscard]] std::span<const CheckInfo> allChecks();
[[nodiscard]] std::string_view checkName(CheckId id);
[[nodiscard]] std::string_view verdictName(Verdict verdict);

/// How long the dashboard has to answer the host page's theme request.
inline constexpr double kThemeAnswerSeconds = 2.0;
/// At most this many of the frame's script errors are listed.
inline constexpr std::size_t kListedScriptErrors = 5;

struct CookieSeen {
  std::string name;
  bool session = false;  ///< no Expires or Max-Age: gone when the program ends
  bool secure = false;
};

/// A link or form of the dashboard's document, as the check's page script found it.
struct LinkSeen {
  std::string address;  ///< the link's resolved href, the form's resolved action
  std::string target;   ///< its target attribute (or the document's base target), "" for none
  bool targetsAFrame = false;  ///< the target names a frame of the document
  bool download = false;       ///< a link with a download attribute

  friend bool operator==(const LinkSeen&, const LinkSeen&) = default;
};

/// What the engine reported while the host page loaded the dashboard and it settled.
struct Observations {
  /// Whether the frame's document was answered or failed within the wait; without it nothing
  /// else is known.
  bool documentSettled = false;
  FrameLoadReport document;
  std::vector<std::string> scriptErrors;  ///< in the order they happened
  std::vector<CookieSeen> cookies;
  bool localStorage = false, sessionStorage = false, indexedDb = false;
  /// Seconds from the host page's theme request to the first valid theme-change it accepted;
  /// nothing when none came within kThemeAnswerSeconds.
  std::optional<double> themeAnswer;
  bool themeRequested = false;  ///< the host page sent its theme request at all
  /// Whether the frame looked different in a light and a dark appearance; nothing when it
  /// could not be compared.
  std::optional<bool> coloursDiffer;
  bool camera = false, microphone = false;
  /// The fragment of the dashboard document's address as the page last left it after its load
  /// (location.hash); nothing when it was not read.
  std::optional<std::string> frameFragment;
  std::vector<LinkSeen> links;  ///< the document's links and forms once it settled
};

struct CheckResult {
  CheckId id;
  Verdict verdict = Verdict::Ok;
  std::string finding;               ///< one line: what was found
  std::vector<std::string> details;  ///< one line each: the cookies, the errors
  std::string advice;                ///< for warn and fail: what to change on the dashboard's side
};

/// Every check's result for the dashboard at `origin`, in allChecks() order.
[[nodiscard]] std::vector<CheckResult> evaluate(const Observations& seen, std::string_view origin);

/// 0 when nothing fails, 1 when a check fails.
[[nodiscard]] int exitStatus(const std::vector<CheckResult>& results);

/// The report for people: a line per check ("fail  framing  ..."), its details indented below
/// it, then for a warning or a failure one line "advice: ...".
[[nodiscard]] std::string textReport(const std::vector<CheckResult>& results);

/// The report for scripts: {"origin", "status", "checks": [{"check", "verdict", "finding",
/// "details", "advice"}]}, on one line.
[[nodiscard]] std::string jsonReport(std::string_view origin,
                                     const std::vector<CheckResult>& results);

/// The frame-ancestors policy to send so that the host page may frame the dashboard, keeping
/// the sources of the refusing policy's directive when it has one.
[[nodiscard]] std::string frameAncestorsToSend(std::string_view contentSecurityPolicy);

/// The command line asks for a check of this origin.
struct RunChecks {
  std::string origin;
  bool json = false;
  int loadSeconds = 30;  ///< how long the frame's document may take to settle
};
struct ShowHelp {};
/// A usage error: the one line to print; the command ends with status 2.
struct UsageError {
  std::string message;
};
using Command = std::variant<RunChecks, ShowHelp, UsageError>;

/// Reads mirvolt-check's arguments (without the program name): ORIGIN, --json,
/// --timeout SECONDS (1 to 300), --help. ORIGIN must pass checkDashboardOrigin.
[[nodiscard]] Command parseArguments(const std::vector<std::string_view>& args);

/// --help: the usage, one line per check, the exit statuses and where the data goes.
[[nodiscard]] std::string helpText();

}  // namespace mirvolt::core::check
