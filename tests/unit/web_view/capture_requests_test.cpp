// Capture requests: which kinds a frame gets under which top-level document, and the limit on
// the grants one document holds.
#include "core/web_view/capture_requests.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

// Checks media capture at three levels: the stateless answer to one request, the count of grants
// CaptureRequests holds for a document, and the calls CaptureCalls lets through at once. Tables
// drive the checks, and the two stateful ones replay a list of steps against one object built anew
// for each case. The order of steps within a case therefore matters, while nothing carries over
// from one case to the next. Small helpers build the long sequences from named steps, with lengths
// taken from the classes' own limits.
constexpr std::string_view kDashboard = "https://dashboard.test:48443";
// A whole address with its closing slash, as a top-level document has; the frame origins in the
// table below are written without one.
constexpr std::string_view kHostPage = "mirvolt://localhost/";

// Kinds not named in the braces are not asked for, so each constant requests exactly what it
// lists. Designators must keep the order in which the fields are declared.
constexpr CaptureKinds kCamera{.camera = true};
constexpr CaptureKinds kMicrophone{.microphone = true};
constexpr CaptureKinds kBoth{.camera = true, .microphone = true};
constexpr CaptureKinds kDisplay{.display = true};
constexpr CaptureKinds kDisplayWithMicrophone{.microphone = true, .display = true};

struct CaptureCase {
  // Becomes the gtest suffix through the lambda at the end of the table, so it must be unique
  // there and hold only letters, digits and underscores.
  const char* name;
  CaptureRequest request;
  PermissionAnswer expected;
};

class CaptureTable : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTable, Decides) {
  const CaptureCase& c = GetParam();
  EXPECT_EQ(decideCapture(c.request, kDashboard), c.expected) << c.name;
}

using A = PermissionAnswer;

// The request braces hold the kinds, the top-level address and, in some rows, the frame's origin.
// With a frame named, both addresses count: the dashboard's frame gets the camera under the host
// page, but the same origin is denied both devices once the dashboard itself is on top.
INSTANTIATE_TEST_SUITE_P(
    CaptureRequests, CaptureTable,
    testing::Values(
        // WebKitGTK names no frame: the committed top-level document decides.
        CaptureCase{"camera_under_host_page", {kCamera, kHostPage}, A::Allow},
        CaptureCase{"microphone_under_host_page", {kMicrophone, kHostPage}, A::Allow},
        CaptureCase{"both_under_host_page", {kBoth, kHostPage}, A::Allow},
        CaptureCase{
            "camera_after_top_level_navigation", {kCamera, "https://evil.example/"}, A::Deny},
        CaptureCase{"camera_before_any_document", {kCamera, ""}, A::Deny},
        // WKWebView names the frame (WKMediaCaptureType and the frame's security origin).
        CaptureCase{"camera_from_dashboard_frame", {kCamera, kHostPage, kDashboard}, A::Allow},
        CaptureCase{"both_from_dashboard_frame", {kBoth, kHostPage, kDashboard}, A::Allow},
        CaptureCase{
            "microphone_from_host_page", {kMicrophone, kHostPage, "mirvolt://localhost"}, A::Allow},
        CaptureCase{"camera_from_frame_inside_dashboard",
                    {kCamera, kHostPage, "https://ads.example"},
                    A::Deny},
        CaptureCase{"both_from_dashboard_on_top",
                    {kBoth, "https://dashboard.test:48443/", kDashboard},
                    A::Deny},
        // The screen is nobody's, also with a microphone the frame would get on its own.
        CaptureCase{"display_under_host_page", {kDisplay, kHostPage}, A::Deny},
        CaptureCase{"display_from_dashboard_frame", {kDisplay, kHostPage, kDashboard}, A::Deny},
        CaptureCase{"display_with_microphone", {kDisplayWithMicrophone, kHostPage}, A::Deny},
        CaptureCase{"no_kind_named", {CaptureKinds{}, kHostPage}, A::Deny}),
    [](const testing::TestParamInfo<CaptureCase>& p) { return std::string(p.param.name); });

// A sequence of events on one view: ask (with the answer expected) or a new document.
struct Step {
  // For Commit the request and the expected answer are not read, which is why both have defaults.
  enum { Ask, Commit } what;
  CaptureRequest request{};
  PermissionAnswer expected = A::Deny;
};

struct LimitCase {
  const char* name;
  std::vector<Step> steps;
  // Counts the grants of the last document only, not those of the whole sequence.
  std::size_t grantsAtEnd;
};

std::vector<Step> repeated(const Step& step, std::size_t times) {
  return std::vector<Step>(times, step);
}

// Flattens the parts into one list, so the step number in a failure message is the position in the
// whole sequence. A single step has to stand in its own braces to count as a part.
std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Read from the class so that the cases follow a changed limit. It has to be at least 2 here: one
// case takes two grants in a row, and another computes kLimit - 1 in an unsigned type.
constexpr std::size_t kLimit = CaptureRequests::kMaxGrantsPerDocument;
// Makes the very same request as kOverLimit; only the grants that came before decide which answer
// is due.
const Step kGranted{Step::Ask, {kCamera, kHostPage}, A::Allow};
const Step kOverLimit{Step::Ask, {kCamera, kHostPage}, A::Deny};
// Refused for its kind and not for the count, so it can be repeated at any point without changing
// the number of grants.
const Step kRefused{Step::Ask, {kDisplay, kHostPage}, A::Deny};
const Step kNewDocument{Step::Commit};

class LimitTable : public testing::TestWithParam<LimitCase> {};

// Replays the steps on one object. EXPECT rather than ASSERT lets the sequence run on after a
// wrong answer, so the final count is still compared.
TEST_P(LimitTable, CountsGrantsPerDocument) {
  const LimitCase& c = GetParam();
  CaptureRequests requests(kDashboard);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    if (step.what == Step::Commit) {
      requests.documentCommitted();
      continue;
    }
    EXPECT_EQ(requests.ask(step.request), step.expected) << c.name << ", step " << i;
  }
  EXPECT_EQ(requests.grants(), c.grantsAtEnd) << c.name;
}

// In "a_new_document_starts_afresh" twice kLimit requests are granted, yet the count ends at
// kLimit because the commit between them sets it back to zero. In "kinds_share_the_limit" kLimit -
// 1 microphone grants and one camera grant fill the limit, and the next request is denied.
INSTANTIATE_TEST_SUITE_P(
    CaptureRequests, LimitTable,
    testing::Values(
        LimitCase{"grants_up_to_the_limit", repeated(kGranted, kLimit), kLimit},
        LimitCase{"a_flood_past_the_limit_is_refused",
                  joined({repeated(kGranted, kLimit), repeated(kOverLimit, 1000)}), kLimit},
        // Refusals open nothing, so they use up nothing: the grants after them still come.
        LimitCase{"refusals_cost_nothing",
                  joined({repeated(kRefused, 1000), repeated(kGranted, kLimit)}), kLimit},
        LimitCase{"a_new_document_starts_afresh",
                  joined({repeated(kGranted, kLimit),
                          repeated(kOverLimit, 3),
                          {kNewDocument},
                          repeated(kGranted, kLimit),
                          {kOverLimit}}),
                  kLimit},
        // Every kind granted counts against the same limit.
        LimitCase{"kinds_share_the_limit",
                  joined({repeated(Step{Step::Ask, {kMicrophone, kHostPage}, A::Allow}, kLimit - 1),
                          {kGranted, Step{Step::Ask, {kBoth, kHostPage}, A::Deny}}}),
                  kLimit},
        LimitCase{"a_document_that_left_keeps_nothing", {kGranted, kGranted, kNewDocument}, 0}),
    [](const testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

TEST(CaptureCalls, ReadsTheGuardsMessages) {
  using Kind = CaptureCallMessage::Kind;
  struct Case {
    const char* text;
    std::optional<Kind> kind;
    const char* ticket;
  };
  // The words must match exactly, including case. An end needs a ticket after its space, while a
  // start may have nothing after it, not even a space.
  const Case cases[] = {
      {"start", Kind::Start, ""},
      {"granted 0a1b", Kind::Granted, "0a1b"},
      {"failed 0a1b", Kind::Failed, "0a1b"},
      {"granted ", std::nullopt, ""},
      {"failed", std::nullopt, ""},
      {"start ", std::nullopt, ""},
      {"Start", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"ended 0a1b", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto message = parseCaptureCallMessage(c.text);
    // Compares presence first, since both optionals are dereferenced below. A mismatch ends the
    // whole test, not just this row.
    ASSERT_EQ(message.has_value(), c.kind.has_value()) << c.text;
    if (!message) continue;
    EXPECT_EQ(message->kind, *c.kind) << c.text;
    EXPECT_EQ(message->ticket, c.ticket) << c.text;
  }
}

// One event of the guard's or the engine's on one view, with what the shell must answer.
struct CallStep {
  // Granted and Failed end the oldest open call with its real ticket; the forged pair sends the
  // same kinds of message with a ticket that was never handed out.
  enum { Start, Granted, Failed, Forged, ForgedFailure, NewDocument, NewProcess } what;
  bool admitted = false;  ///< for Start
};

struct CallCase {
  const char* name;
  std::vector<CallStep> steps;
  std::size_t inFlightAtEnd;
  std::size_t failedAtEnd;
  // Makes the ticket source return nothing, so that a start must be refused even with no call in
  // flight and no failure counted.
  bool ticketsRunOut = false;
};

std::vector<CallStep> times(CallStep step, std::size_t n) { return std::vector<CallStep>(n, step); }

std::vector<CallStep> concat(std::initializer_list<std::vector<CallStep>> parts) {
  std::vector<CallStep> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Two separate bounds: kMaxInFlight holds calls open at the same time and is freed by their ends,
// while kMaxFailed adds up failures until the web process is replaced.
constexpr std::size_t kInFlight = CaptureCalls::kMaxInFlight;
constexpr std::size_t kFailed = CaptureCalls::kMaxFailed;
const CallStep kAdmitted{CallStep::Start, true};
const CallStep kRefusedAtOnce{CallStep::Start, false};
const CallStep kEngineGranted{CallStep::Granted};
const CallStep kEngineFailed{CallStep::Failed};
// An end the page posts itself, with a ticket it had to guess.
const CallStep kForgedEnd{CallStep::Forged};
const CallStep kForgedFailure{CallStep::ForgedFailure};
const CallStep kNextDocument{CallStep::NewDocument};
const CallStep kNewWebProcess{CallStep::NewProcess};

// A call that starts and fails at once: what a flood without devices does, one after another.
std::vector<CallStep> failingCalls(std::size_t n) {
  std::vector<CallStep> out;
  // Each round adds two steps and closes its call before the next begins, so at most one is in
  // flight and only the failure limit can be reached.
  for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), {kAdmitted, kEngineFailed});
  return out;
}

class CallTable : public testing::TestWithParam<CallCase> {};

TEST_P(CallTable, BoundsWhatReachesTheEngine) {
  const CallCase& c = GetParam();
  // Captured by reference in the ticket source, so it must be declared before the calls object and
  // outlive it.
  int made = 0;
  CaptureCalls calls([&]() -> std::optional<std::string> {
    if (c.ticketsRunOut) return std::nullopt;
    // Numbered tickets are all different and can never equal the "ticket-guessed" of the forged
    // steps.
    return "ticket-" + std::to_string(++made);
  });
  std::vector<std::string> tickets;  // the guard's, oldest first
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const CallStep& step = c.steps[i];
    switch (step.what) {
      case CallStep::Start: {
        // The returned ticket is the admission itself; an empty result means that the call was
        // refused.
        const auto ticket = calls.onMessage({CaptureCallMessage::Kind::Start, {}});
        EXPECT_EQ(ticket.has_value(), step.admitted) << c.name << ", step " << i;
        if (ticket) tickets.push_back(*ticket);
        break;
      }
      case CallStep::Granted:
      case CallStep::Failed: {
        // Catches a table row that ends more calls than it started, as front() on an empty vector
        // is undefined.
        ASSERT_FALSE(tickets.empty()) << c.name << ", step " << i;
        const auto kind = step.what == CallStep::Granted ? CaptureCallMessage::Kind::Granted
                                                         : CaptureCallMessage::Kind::Failed;
        // An end hands out no ticket, whether it is real or forged.
        EXPECT_EQ(calls.onMessage({kind, tickets.front()}), std::nullopt);
        tickets.erase(tickets.begin());
        break;
      }
      case CallStep::Forged:
      case CallStep::ForgedFailure: {
        const auto kind = step.what == CallStep::Forged ? CaptureCallMessage::Kind::Granted
                                                        : CaptureCallMessage::Kind::Failed;
        EXPECT_EQ(calls.onMessage({kind, "ticket-guessed"}), std::nullopt);
        break;
      }
      case CallStep::NewDocument:
        calls.documentCommitted();
        // The calls these tickets belonged to went with the document. If they stayed, a later end
        // step would send a stale ticket instead of one from the new document.
        tickets.clear();
        break;
      case CallStep::NewProcess:
        // Unlike a new document, this clears the failures as well as the calls in flight.
        calls.webProcessReplaced();
        tickets.clear();
        break;
    }
  }
  EXPECT_EQ(calls.inFlight(), c.inFlightAtEnd) << c.name;
  EXPECT_EQ(calls.failed(), c.failedAtEnd) << c.name;
}

// In "a_new_document_frees_the_calls_in_flight" two failures are counted, then kInFlight calls
// fill the room and one more is refused. The commit empties the room, kInFlight calls are admitted
// again, and the count of failures is still 2.
INSTANTIATE_TEST_SUITE_P(
    CaptureCalls, CallTable,
    testing::Values(
        CallCase{"calls_that_get_devices_go_on_for_ever",
                 concat({times(kAdmitted, kInFlight), times(kEngineGranted, kInFlight),
                         times(kAdmitted, kInFlight), times(kEngineGranted, kInFlight)}),
                 0, 0},
        CallCase{"a_burst_is_held_to_the_calls_in_flight",
                 concat({times(kAdmitted, kInFlight), times(kRefusedAtOnce, 1000)}), kInFlight, 0},
        CallCase{"an_answered_call_makes_room",
                 concat({times(kAdmitted, kInFlight), {kRefusedAtOnce, kEngineGranted, kAdmitted}}),
                 kInFlight, 0},
        CallCase{"failures_end_the_calls_of_the_process",
                 concat({failingCalls(kFailed), times(kRefusedAtOnce, 1000)}), 0, kFailed},
        // The page cannot end a call it did not make: a guessed ticket frees nothing.
        CallCase{"a_forged_end_frees_nothing",
                 concat({times(kAdmitted, kInFlight), times(kForgedEnd, 100), {kRefusedAtOnce}}),
                 kInFlight, 0},
        // Nor can it end the process's calls with failures of calls it never made.
        CallCase{"a_forged_failure_counts_nothing",
                 concat({times(kForgedFailure, kFailed), {kAdmitted}}), 1, 0},
        CallCase{"a_new_web_process_starts_afresh",
                 concat({failingCalls(kFailed),
                         {kRefusedAtOnce, kNewWebProcess},
                         failingCalls(kFailed),
                         {kRefusedAtOnce}}),
                 0, kFailed},
        // Tickets a page took by posting "start" itself, and never ended, go with its document;
        // the failures stay with the process.
        CallCase{"a_new_document_frees_the_calls_in_flight",
                 concat({failingCalls(2),
                         times(kAdmitted, kInFlight),
                         {kRefusedAtOnce, kNextDocument},
                         times(kAdmitted, kInFlight)}),
                 kInFlight, 2},
        CallCase{"no_ticket_no_call", times(kRefusedAtOnce, 3), 0, 0, true}),
    [](const testing::TestParamInfo<CallCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mirvolt::core
