// Capture requests: which kinds a frame gets under which top-level document, and the limit on
// the grants one document holds.
#include "core/web_view/capture_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

constexpr std::string_view kDashboard = "https://dashboard.test:48443";
constexpr std::string_view kHostPage = "mirvolt://localhost/";

constexpr CaptureKinds kCamera{.camera = true};
constexpr CaptureKinds kMicrophone{.microphone = true};
constexpr CaptureKinds kBoth{.camera = true, .microphone = true};
constexpr CaptureKinds kDisplay{.display = true};
constexpr CaptureKinds kDisplayWithMicrophone{.microphone = true, .display = true};

struct CaptureCase {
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
  enum { Ask, Commit } what;
  CaptureRequest request{};
  PermissionAnswer expected = A::Deny;
};

struct LimitCase {
  const char* name;
  std::vector<Step> steps;
  std::size_t grantsAtEnd;
};

std::vector<Step> repeated(const Step& step, std::size_t times) {
  return std::vector<Step>(times, step);
}

std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

constexpr std::size_t kLimit = CaptureRequests::kMaxGrantsPerDocument;
const Step kGranted{Step::Ask, {kCamera, kHostPage}, A::Allow};
const Step kOverLimit{Step::Ask, {kCamera, kHostPage}, A::Deny};
const Step kRefused{Step::Ask, {kDisplay, kHostPage}, A::Deny};
const Step kNewDocument{Step::Commit};

class LimitTable : public testing::TestWithParam<LimitCase> {};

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

}  // namespace
}  // namespace mirvolt::core
