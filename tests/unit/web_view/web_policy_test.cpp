// The web view's answers to page content: permissions, navigation, downloads, dialogs, drags.
#include "core/web_view/web_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvolt::core {
namespace {

// Checks the web view's policy functions, and two helpers that keep state between calls, against
// tables of expected answers. The permission rows form a parameterised suite with one test each;
// other tables are looped over inside a single test, which streams a row's name or inputs into the
// failure message. UserNavigation and DragTracker answer according to earlier calls, so their
// tests depend on call order and on when a fresh object is made. Many rows share this origin,
// whose port is not the https default, so that a row can match its host and still fail on port or
// scheme.
constexpr std::string_view kDashboard = "https://dashboard.test:48443";

struct PermissionCase {
  // Becomes the last part of the gtest name as well as the failure message, so it must be unique
  // in the table and hold only letters, digits and underscores.
  const char* name;
  PermissionRequest request;
  std::string_view dashboardOrigin;
  PermissionAnswer expected;
};

// Holds no state of its own; it only ties the row type to the test body, which gtest runs once for
// each value in the instantiation below.
class PermissionTable : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTable, Decides) {
  const auto& c = GetParam();
  EXPECT_EQ(decidePermission(c.request, c.dashboardOrigin), c.expected) << c.name;
}

using K = PermissionKind;
using A = PermissionAnswer;

INSTANTIATE_TEST_SUITE_P(
    WebPolicy, PermissionTable,
    testing::Values(
        // Capture follows the top-level document: the host page and its frame, nobody else.
        PermissionCase{
            "camera_in_host_page", {K::MediaCapture, "mirvolt://localhost/"}, kDashboard, A::Allow},
        PermissionCase{"camera_host_page_without_slash",
                       {K::MediaCapture, "mirvolt://localhost"},
                       kDashboard,
                       A::Allow},
        PermissionCase{"camera_host_page_with_fragment",
                       {K::MediaCapture, "mirvolt://localhost/index.html#x"},
                       kDashboard,
                       A::Allow},
        PermissionCase{"camera_after_top_level_navigation_to_dashboard",
                       {K::MediaCapture, "https://dashboard.test:48443/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_after_top_level_navigation_elsewhere",
                       {K::MediaCapture, "https://evil.example/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_look_alike_host",
                       {K::MediaCapture, "mirvolt://localhost.evil/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{
            "camera_other_port", {K::MediaCapture, "mirvolt://localhost:1/"}, kDashboard, A::Deny},
        PermissionCase{"camera_user_info_trick",
                       {K::MediaCapture, "mirvolt://localhost@evil.example/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_no_document_yet", {K::MediaCapture, ""}, kDashboard, A::Deny},
        // An engine that names the asking frame (WKWebView): the dashboard and the host page
        // inside the host page, nobody else, and never outside it.
        PermissionCase{"camera_from_dashboard_frame",
                       {K::MediaCapture, "mirvolt://localhost/", kDashboard},
                       kDashboard,
                       A::Allow},
        PermissionCase{"camera_from_dashboard_frame_host_in_capitals",
                       {K::MediaCapture, "mirvolt://localhost/", "https://DASHBOARD.test:48443"},
                       kDashboard,
                       A::Allow},
        PermissionCase{"camera_from_dashboard_on_default_port_spelt_out",
                       {K::MediaCapture, "mirvolt://localhost/", "https://dash.example.com:443"},
                       "https://dash.example.com",
                       A::Allow},
        PermissionCase{"camera_from_host_page_itself",
                       {K::MediaCapture, "mirvolt://localhost/", "mirvolt://localhost"},
                       kDashboard,
                       A::Allow},
        PermissionCase{"camera_from_frame_the_dashboard_embeds",
                       {K::MediaCapture, "mirvolt://localhost/", "https://ads.example"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_from_dashboard_host_other_port",
                       {K::MediaCapture, "mirvolt://localhost/", "https://dashboard.test:1"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_from_dashboard_host_over_http",
                       {K::MediaCapture, "mirvolt://localhost/", "http://dashboard.test:48443"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_from_opaque_origin",
                       {K::MediaCapture, "mirvolt://localhost/", "://"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_from_frame_named_with_an_empty_origin",
                       {K::MediaCapture, "mirvolt://localhost/", ""},
                       kDashboard,
                       A::Deny},
        PermissionCase{"camera_from_dashboard_after_top_level_navigation",
                       {K::MediaCapture, "https://dashboard.test:48443/", kDashboard},
                       kDashboard,
                       A::Deny},
        PermissionCase{"device_list_in_host_page",
                       {K::DeviceInfo, "mirvolt://localhost/"},
                       kDashboard,
                       A::Allow},
        PermissionCase{
            "device_list_elsewhere", {K::DeviceInfo, "https://evil.example/"}, kDashboard, A::Deny},
        // Screen capture and pointer lock: nobody, the host page included.
        PermissionCase{"screen_capture_in_host_page",
                       {K::DisplayCapture, "mirvolt://localhost/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"screen_capture_elsewhere",
                       {K::DisplayCapture, "https://evil.example/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"pointer_lock_in_host_page",
                       {K::PointerLock, "mirvolt://localhost/"},
                       kDashboard,
                       A::Deny},
        PermissionCase{"pointer_lock_after_top_level_navigation",
                       {K::PointerLock, "https://evil.example/"},
                       kDashboard,
                       A::Deny},
        // Not ours: the engine's defaults.
        PermissionCase{
            "geolocation", {K::Geolocation, "mirvolt://localhost/"}, kDashboard, A::EngineDefault},
        PermissionCase{"notification",
                       {K::Notification, "mirvolt://localhost/"},
                       kDashboard,
                       A::EngineDefault},
        PermissionCase{"protected_media",
                       {K::ProtectedMedia, "mirvolt://localhost/"},
                       kDashboard,
                       A::EngineDefault},
        PermissionCase{"other", {K::Other, "mirvolt://localhost/"}, kDashboard, A::EngineDefault}),
    [](const testing::TestParamInfo<PermissionCase>& p) { return std::string(p.param.name); });

TEST(WebPolicy, PageFullScreenOnlyUnderTheHostPage) {
  struct Case {
    std::string_view topLevelUri;
    bool allowed;
  };
  const Case cases[] = {
      {"mirvolt://localhost/", true},
      {"mirvolt://localhost/index.html#x", true},
      {"https://dashboard.test:48443/", false},  // the dashboard after navigating the window
      {"https://evil.example/", false},
      {"mirvolt://localhost.evil/", false},
      {"", false},  // nothing committed yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(allowPageFullscreen(c.topLevelUri), c.allowed) << c.topLevelUri;
}

// Two conditions must hold together for EngineDefault: the top-level document is the host page,
// and the challenge's scheme, host and port equal the dashboard's. Scheme and host ignore case. If
// either condition fails, the answer is WithoutCredentials.
TEST(WebPolicy, SignInDialogOnlyForTheDashboardUnderTheHostPage) {
  using Ans = AuthenticationAnswer;
  struct Case {
    const char* name;
    AuthenticationRequest request;
    // An origin that cannot be parsed matches no challenge, so the row with "not a url" expects
    // WithoutCredentials even under the host page.
    std::string_view dashboardOrigin;
    Ans expected;
  };
  constexpr std::string_view kHost = "mirvolt://localhost/";
  const Case cases[] = {
      {"dashboard", {"https", "dashboard.test", 48443, kHost}, kDashboard, Ans::EngineDefault},
      {"dashboard_in_capitals",
       {"HTTPS", "Dashboard.Test", 48443, kHost},
       kDashboard,
       Ans::EngineDefault},
      {"dashboard_default_port_named",
       {"https", "dash.example", 443, kHost},
       "https://dash.example",
       Ans::EngineDefault},
      {"dashboard_default_port_unnamed",
       {"https", "dash.example", 0, kHost},
       "https://dash.example",
       Ans::EngineDefault},
      {"third_party_frame",
       {"https", "127.0.0.1", 48444, kHost},
       kDashboard,
       Ans::WithoutCredentials},
      {"dashboard_host_other_port",
       {"https", "dashboard.test", 48444, kHost},
       kDashboard,
       Ans::WithoutCredentials},
      {"dashboard_host_no_port_named",  // https's own 443, not the dashboard's port
       {"https", "dashboard.test", 0, kHost},
       kDashboard,
       Ans::WithoutCredentials},
      {"dashboard_host_over_http",
       {"http", "dashboard.test", 48443, kHost},
       kDashboard,
       Ans::WithoutCredentials},
      {"subdomain_of_dashboard",
       {"https", "x.dashboard.test", 48443, kHost},
       kDashboard,
       Ans::WithoutCredentials},
      {"dashboard_after_top_level_navigation",
       {"https", "dashboard.test", 48443, "https://dashboard.test:48443/"},
       kDashboard,
       Ans::WithoutCredentials},
      {"nothing_committed",
       {"https", "dashboard.test", 48443, ""},
       kDashboard,
       Ans::WithoutCredentials},
      {"no_host", {"https", "", 48443, kHost}, kDashboard, Ans::WithoutCredentials},
      {"unparsable_dashboard_origin",
       {"https", "dashboard.test", 48443, kHost},
       "not a url",
       Ans::WithoutCredentials},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decideAuthentication(c.request, c.dashboardOrigin), c.expected) << c.name;
}

// The kind is the only input, so a top-level navigation is allowed wherever it leads. The window
// can therefore leave the host page, which is why the permission, full-screen and sign-in tables
// all have rows with another top-level document.
TEST(WebPolicy, NavigationAllowsFramesAndTopLevelAndDropsNewWindows) {
  EXPECT_EQ(decideNavigation(NavigationKind::TopLevel), NavigationAnswer::Allow);
  EXPECT_EQ(decideNavigation(NavigationKind::Frame), NavigationAnswer::Allow);
  EXPECT_EQ(decideNavigation(NavigationKind::NewWindow), NavigationAnswer::Ignore);
}

// The user's request is good for one notice: the first ignored response spends it, so two ignored
// responses give {true, false}. An allowed response leaves it unspent, so Allow followed by Ignore
// gives {false, true}. The second half checks what becomes of downloads the engine starts.
TEST(WebPolicy, OnlyTheUsersOwnDroppedRequestsGetANotice) {
  constexpr std::string_view kFile = "https://dashboard.test/report.csv";
  const struct {
    const char* name;
    bool byUser;
    std::vector<NavigationAnswer> answers;  // the responses decided for kFile, in order
    // One entry for each answer, in the same order; the vectors are compared whole, so a different
    // length fails too.
    std::vector<bool> notices;
  } cases[] = {
      {"the user's ignored response", true, {NavigationAnswer::Ignore}, {true}},
      {"a script's ignored response", false, {NavigationAnswer::Ignore}, {false}},
      {"one click, one notice",
       true,
       {NavigationAnswer::Ignore, NavigationAnswer::Ignore},
       {true, false}},
      {"a shown response uses up nothing",
       true,
       {NavigationAnswer::Allow, NavigationAnswer::Ignore},
       {false, true}},
  };
  for (const auto& c : cases) {
    // Made anew for each row, because a notice changes its state and a shared object would carry
    // one row's request into the next.
    UserNavigation navigation;
    // Has to come before the responses: it records the address and whether the user asked for it,
    // which the notice then depends on.
    navigation.started(kFile, c.byUser);
    std::vector<bool> notices;
    for (NavigationAnswer answer : c.answers)
      notices.push_back(noticeIgnoredResponse(answer, navigation, kFile));
    EXPECT_EQ(notices, c.notices) << c.name;
  }
  // A download the engine starts: cancelled, named to the user's alone, unless the build saves
  // downloads; then the user's asks where, one dialog at a time.
  struct DownloadCase {
    // An open dialog matters only for a user's download in a saving build, where it turns
    // AskWhereToSave into Cancel. With saving off, the user's download gets CancelOnceNamed
    // whether or not a dialog is open.
    bool userAskedFor, saving, dialogOpen;
    DownloadAnswer expected;
  };
  const DownloadCase downloads[] = {
      {true, false, false, DownloadAnswer::CancelOnceNamed},
      {false, false, false, DownloadAnswer::Cancel},
      {true, false, true, DownloadAnswer::CancelOnceNamed},
      {true, true, false, DownloadAnswer::AskWhereToSave},
      {false, true, false, DownloadAnswer::Cancel},
      {true, true, true, DownloadAnswer::Cancel},
      {false, true, true, DownloadAnswer::Cancel},
  };
  for (const auto& c : downloads)
    EXPECT_EQ(decideDownload(c.userAskedFor, c.saving, c.dialogOpen), c.expected)
        << c.userAskedFor << c.saving << c.dialogOpen;
  // Leaves the last two arguments to their defaults. In the table above, CancelOnceNamed comes
  // only from rows with saving off, so this fails if saving ever becomes the default.
  EXPECT_EQ(decideDownload(true), DownloadAnswer::CancelOnceNamed) << "the default build";
}

// An ignored response of the user's becomes a download in a build that saves them: the
// download it turns into is then the user's, and no notice says it was dropped.
TEST(WebPolicy, TheUsersIgnoredResponseIsSavedWhereTheBuildSavesDownloads) {
  constexpr std::string_view kFile = "https://dashboard.test:48443/files/flows.json";
  struct Case {
    const char* name;
    NavigationAnswer answer;
    bool saving, byUser;
    // Each row has only one of the last two values checked: downloadIsTheUsers when the response
    // was saved, notice when it was not. The other is never read, so changing it alone tests
    // nothing.
    bool saved, downloadIsTheUsers, notice;
  };
  const Case cases[] = {
      {"the user's, saving", NavigationAnswer::Ignore, true, true, true, true, false},
      {"the user's, not saving", NavigationAnswer::Ignore, false, true, false, false, true},
      {"a script's, saving", NavigationAnswer::Ignore, true, false, false, false, false},
      {"a shown response", NavigationAnswer::Allow, true, true, false, true, false},
  };
  for (const auto& c : cases) {
    UserNavigation navigation;
    navigation.started(kFile, c.byUser);
    // Saving takes all three: an ignored response, a saving build and a request by the user. It is
    // tried before the notice, since a notice would use up the user's request. When it declines it
    // must leave that request alone, or the row "the user's, not saving" would lose its notice.
    const bool saved = saveIgnoredResponse(c.answer, c.saving, navigation, kFile);
    EXPECT_EQ(saved, c.saved) << c.name;
    if (saved) {
      // Saving must not use up the request either: the download that follows still has to count as
      // the user's, because decideDownload answers Cancel to one that does not, even in a saving
      // build.
      EXPECT_EQ(navigation.askedFor(kFile), c.downloadIsTheUsers) << c.name;
    } else {
      EXPECT_EQ(noticeIgnoredResponse(c.answer, navigation, kFile), c.notice) << c.name;
    }
  }
}

// Any one reason is enough to ignore a response. Each ignored row differs from the allowed one in
// a single flag, so a failure shows which flag was overlooked.
TEST(WebPolicy, ResponsesThatWouldDownloadAreIgnored) {
  struct Case {
    ResponseFacts facts;
    NavigationAnswer expected;
  };
  const Case cases[] = {
      {{.canShowMimeType = true, .isAttachment = false, .isDownloadRequest = false},
       NavigationAnswer::Allow},
      {{.canShowMimeType = false, .isAttachment = false, .isDownloadRequest = false},
       NavigationAnswer::Ignore},
      {{.canShowMimeType = true, .isAttachment = true, .isDownloadRequest = false},
       NavigationAnswer::Ignore},
      {{.canShowMimeType = true, .isAttachment = false, .isDownloadRequest = true},
       NavigationAnswer::Ignore},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decideResponse(c.facts), c.expected)
        << c.facts.canShowMimeType << c.facts.isAttachment << c.facts.isDownloadRequest;
}

// The type is what stands before the first semicolon, with spaces and tabs trimmed and case
// ignored, and it must equal the whole word. So " \tATTACHMENT \t;filename=a" counts, while
// "attachments" and "attach ment" do not.
TEST(WebPolicy, ContentDispositionNamesAnAttachmentByItsTypeAlone) {
  const struct {
    std::string_view header;
    bool attachment;
  } cases[] = {
      {"attachment", true},
      {"Attachment; filename=\"report.csv\"", true},
      {" \tATTACHMENT \t;filename=a", true},
      {"attachment;", true},
      {"attachment \t", true},  // space after the type with no parameters to end it
      {"inline", false},
      {"inline; filename=attachment", false},  // the word in a parameter is not the type
      {"attachments", false},
      {"attach ment", false},
      {"\nattachment", false},  // only space and tab surround the type
      {"", false},
      {";attachment", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isAttachmentDisposition(c.header), c.attachment) << c.header;
}

TEST(WebPolicy, DialogsShowNothingAndAnswerLikeAnEmptyUser) {
  for (auto kind : {DialogKind::Alert, DialogKind::Confirm, DialogKind::Prompt}) {
    const auto answer = answerDialog(kind);
    EXPECT_TRUE(answer.handled);
    EXPECT_FALSE(answer.confirmed);
    // No text at all, which is different from an empty string the user might have entered.
    EXPECT_FALSE(answer.promptText.has_value());
  }
  // Kept out of the loop because it is the one kind answered with confirmed set.
  const auto leave = answerDialog(DialogKind::BeforeUnloadConfirm);
  EXPECT_TRUE(leave.handled);
  EXPECT_TRUE(leave.confirmed) << "leaving the page must not be held up";
}

TEST(WebPolicy, PathsFromUriList) {
  struct Case {
    std::string_view list;
    // In list order; empty when no line yields a local path.
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"file:///home/u/a.txt\r\nfile:///home/u/b%20c.png\r\n",
       {"/home/u/a.txt", "/home/u/b c.png"}},
      {"file:///tmp/x\nfile://localhost/tmp/y", {"/tmp/x", "/tmp/y"}},
      {"file://LocalHost/tmp/z", {"/tmp/z"}},
      {"# a comment\r\nfile:///tmp/%E2%82%AC\r\n", {"/tmp/\xE2\x82\xAC"}},
      {"FILE:///tmp/upper", {"/tmp/upper"}},
      {"  file:///tmp/padded  \r\n", {"/tmp/padded"}},
      {"https://example.com/a\r\nfile:///tmp/ok", {"/tmp/ok"}},
      {"file://otherhost/tmp/remote", {}},
      {"file://localhost.evil/tmp/remote", {}},
      {"file:///tmp/bad%zz\r\nfile:///tmp/short%2", {}},
      {"file:///tmp/nul%00byte", {}},
      {"file:///tmp/q?x=1", {}},
      {"file:///tmp/f#x", {}},
      {"file:", {}},
      {"", {}},
      {"\r\n\r\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pathsFromUriList(c.list), c.paths) << c.list;
}

// Copy wins whenever the source allows it, even over a suggested move. Without copy the suggestion
// decides, and without a suggestion move comes before link.
TEST(WebPolicy, DragAnswersCopyWheneverTheSourceAllowsIt) {
  using Op = DragOperation;
  const struct {
    // Flags a row leaves out keep their defaults, which allow nothing and suggest nothing, so {}
    // is the offer that must be refused.
    DragOffer offer;
    Op answer;
    const char* why;
  } cases[] = {
      {{.copy = true, .move = true, .link = true, .suggested = Op::Move},
       Op::Copy,
       "copy beats the source's suggestion"},
      {{.copy = true}, Op::Copy, "copy alone, no suggestion (AppKit)"},
      {{.move = true, .link = true, .suggested = Op::Link},
       Op::Link,
       "without copy, the source's suggestion"},
      {{.move = true, .link = true}, Op::Move, "no copy, no suggestion: move before link"},
      {{.link = true}, Op::Link, "link alone"},
      {{}, Op::Refused, "nothing allowed, nothing suggested"},
  };
  for (const auto& c : cases) EXPECT_EQ(dragOperation(c.offer), c.answer) << c.why;
}

// Walks one tracker through two drags and the start of a third, so each expectation relies on the
// calls above it and the lines cannot be reordered.
TEST(WebPolicy, DragTrackerTurnsSignalsIntoShellEvents) {
  DragTracker t;
  EXPECT_EQ(t.leave(), std::nullopt) << "no drag, no leave";

  // The first motion opens the drag; its paths are empty because no data has arrived yet.
  EXPECT_EQ(t.motion(10, 20), (DragEvent{DragKind::Enter, {}, 10, 20}));
  EXPECT_EQ(t.dataReceived("file:///tmp/a\r\n"), std::nullopt) << "data on entry is kept";
  // Data kept from the previous call appears here, on the next motion, as an Over event.
  EXPECT_EQ(t.motion(11, 21), (DragEvent{DragKind::Over, {"/tmp/a"}, 11, 21}));
  // Only records the position and marks the drag as dropped; the Drop event has to wait for the
  // data that follows.
  t.drop(12, 22);
  EXPECT_EQ(t.leave(), std::nullopt) << "the drop, not a leave, ends the drag";
  // After a drop, the arriving data yields the event itself, at the drop's 12, 22 and not the last
  // motion's 11, 21. The new list replaces the one kept on entry, so /tmp/a appears once.
  EXPECT_EQ(t.dataReceived("file:///tmp/a\r\nfile:///tmp/b\r\n"),
            (DragEvent{DragKind::Drop, {"/tmp/a", "/tmp/b"}, 12, 22}));
  // Delivering the drop ends the drag, which is what makes the next motion an Enter again.
  EXPECT_FALSE(t.inDrag());

  // A new drag starts afresh, with no paths left over from the last one.
  EXPECT_EQ(t.motion(1, 2), (DragEvent{DragKind::Enter, {}, 1, 2}));
  EXPECT_EQ(t.dataReceived("file:///tmp/c\r\n"), std::nullopt);
  // leave() is given no position, so the event repeats the last motion's 1, 2, and it carries no
  // paths although /tmp/c had been received.
  EXPECT_EQ(t.leave(), (DragEvent{DragKind::Leave, {}, 1, 2}));
  EXPECT_EQ(t.motion(3, 4), (DragEvent{DragKind::Enter, {}, 3, 4}))
      << "a drag that left keeps none of its paths";
}

}  // namespace
}  // namespace mirvolt::core
