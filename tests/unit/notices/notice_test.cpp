// Which notice the window shows: the failure notice with its button, and the short notice for a
// request of the user's own that Mirvolt drops.
#include "core/notices/notice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mirvolt::core {
namespace {

using namespace std::chrono_literals;

// One row of the table: a dropped request, whether a failure notice is already up, and the notice
// that must come back. The second value in each request tells a user's own act from a script's,
// and the last is the suggested file name, empty when there is none.
struct DroppedCase {
  // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  DroppedRequest request;
  // When true, even a clicked link gets no short notice, so the failure notice keeps its place.
  bool failureShown;
  // An empty optional means that no notice is shown at all, which differs from a notice with no
  // button.
  std::optional<Notice> expected;
};

// Builds an expected short notice. The defaults give one without button or address, so a row
// spells these out only where the browser is offered; the display time is the same for every row.
Notice dropped(std::string text, NoticeAction action = NoticeAction::None, std::string url = {}) {
  return Notice{std::move(text), action, std::move(url), kDroppedNoticeTime};
}

class DroppedTable : public testing::TestWithParam<DroppedCase> {};

// The decision depends on the two arguments alone, so rows need no set-up and can run in any
// order.
TEST_P(DroppedTable, DecidesTheNotice) {
  const DroppedCase& c = GetParam();
  EXPECT_EQ(droppedRequestNotice(c.request, c.failureShown), c.expected) << c.name;
}

using K = DroppedKind;

// The button appears just for http and https addresses, and a host in the address is not enough:
// smb, ftp and wss get the text alone. A download without a suggested name takes the last path
// segment, minus its query and percent-decoded, so "files/a%20b.pdf?x=1" gives "a b.pdf". Control
// characters become spaces, while bidi characters vanish, also when the path carries them encoded
// (%E2%80%AE is U+202E). If nothing is left, the text ends without a colon. A name of 74 bytes
// keeps its first 60, followed by three dots.
INSTANTIATE_TEST_SUITE_P(
    Dropped, DroppedTable,
    testing::Values(
        DroppedCase{"clicked_link_offers_the_browser",
                    {K::NewWindow, true, "https://other.example/page?q=1", ""},
                    false,
                    dropped("Mirvolt does not open new windows", NoticeAction::OpenInBrowser,
                            "https://other.example/page?q=1")},
        DroppedCase{"plain_http_too",
                    {K::NewWindow, true, "http://other.example/", ""},
                    false,
                    dropped("Mirvolt does not open new windows", NoticeAction::OpenInBrowser,
                            "http://other.example/")},
        DroppedCase{"no_browser_for_other_schemes",
                    {K::NewWindow, true, "file:///etc/passwd", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_other_schemes_with_a_host",
                    {K::NewWindow, true, "smb://fileserver/share/report.xlsx", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_a_custom_handler",
                    {K::NewWindow, true, "vscode://file/home/u/a.txt", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_another_scheme_with_a_host",
                    {K::NewWindow, true, "ftp://files.example/report.pdf", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_a_socket_address",
                    {K::NewWindow, true, "wss://other.example/socket", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_blank",
                    {K::NewWindow, true, "about:blank", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"no_browser_for_javascript",
                    {K::NewWindow, true, "javascript:alert(1)", ""},
                    false,
                    dropped("Mirvolt does not open new windows")},
        DroppedCase{"script_window_shows_nothing",
                    {K::NewWindow, false, "https://other.example/", ""},
                    false,
                    std::nullopt},
        DroppedCase{"clicked_download_names_the_file",
                    {K::Download, true, "https://d.example/x", "report.csv"},
                    false,
                    dropped("Mirvolt does not save downloads: report.csv")},
        DroppedCase{"unnamed_download_takes_the_path",
                    {K::Download, true, "https://d.example/files/a%20b.pdf?x=1", ""},
                    false,
                    dropped("Mirvolt does not save downloads: a b.pdf")},
        DroppedCase{"nameless_download",
                    {K::Download, true, "blob:https://d.example/1234", ""},
                    false,
                    dropped("Mirvolt does not save downloads")},
        DroppedCase{"control_characters_in_a_name",
                    {K::Download, true, "https://d.example/", "a\nb\x07.txt"},
                    false,
                    dropped("Mirvolt does not save downloads: a b .txt")},
        DroppedCase{"bidi_override_in_a_name",
                    {K::Download, true, "https://d.example/", "invoice\u202Efdp.exe"},
                    false,
                    dropped("Mirvolt does not save downloads: invoicefdp.exe")},
        DroppedCase{"bidi_override_in_the_path",
                    {K::Download, true, "https://d.example/files/invoice%E2%80%AEfdp.exe", ""},
                    false,
                    dropped("Mirvolt does not save downloads: invoicefdp.exe")},
        DroppedCase{"name_of_bidi_characters_only",
                    {K::Download, true, "https://d.example/", "\u202E\u2066\u200F"},
                    false,
                    dropped("Mirvolt does not save downloads")},
        DroppedCase{"long_name_is_cut",
                    {K::Download, true, "https://d.example/", std::string(70, 'n') + ".csv"},
                    false,
                    dropped("Mirvolt does not save downloads: " + std::string(60, 'n') + "...")},
        DroppedCase{"script_download_shows_nothing",
                    {K::Download, false, "https://d.example/", "x.csv"},
                    false,
                    std::nullopt},
        DroppedCase{"failure_notice_stays",
                    {K::NewWindow, true, "https://other.example/", ""},
                    true,
                    std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// The cut at 60 bytes would keep the first byte of the two-byte character and leave invalid UTF-8.
// The whole character has to go instead, so 59 bytes remain before the dots.
TEST(DroppedNotice, LongNameIsCutBetweenCharacters) {
  // 59 ASCII bytes, then a two-byte character across the limit.
  const std::string name = std::string(59, 'n') + "\xc3\xa9" + "tail.csv";
  const auto notice = droppedRequestNotice({K::Download, true, "https://d.example/", name}, false);
  // Stops the test here if there is no notice, since the next line dereferences the optional.
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Mirvolt does not save downloads: " + std::string(59, 'n') + "...");
}

// Walks one retry object through a failure, a try by hand and a second failure. The notice is
// computed afresh from its state each time, so the order of the calls matters.
TEST(FailureNotice, OffersTryAgainButNotWhileATryIsInFlight) {
  const auto start = FrameRetry::Clock::time_point{} + 1000h;
  // The retry object reads this variable by reference through its clock. It stays at the start
  // value, so the full delay of 2 s is still ahead when the text is built.
  auto now = start;
  FrameRetry retry([&] { return now; });
  const FrameCause refused = FrameCause::networkFailure(NetworkError::Refused);
  retry.onFailed(true);
  // The origin has no port, so the text names 443, the default of https. An empty time means the
  // notice does not expire by itself, unlike the short ones.
  EXPECT_EQ(failureNotice(refused, "https://dash.example.com", retry),
            (Notice{"Mirvolt cannot reach dash.example.com: nothing answers on port 443. Trying "
                    "again in 2 s.",
                    NoticeAction::TryAgain, "", std::nullopt}));
  // An assertion, because the missing button below proves something only if a try has really
  // begun.
  ASSERT_TRUE(retry.onTryAgain());
  EXPECT_EQ(failureNotice(refused, "https://dash.example.com", retry).action, NoticeAction::None);

  const FrameCause untrusted = FrameCause::certificate(kTlsUnknownIssuer);
  // Ends the try in flight, which brings the button back. This time no automatic retry is
  // announced, so the text has no countdown and the user's button is the way on.
  retry.onFailed(false);
  EXPECT_EQ(failureNotice(untrusted, "https://dash.example.com", retry),
            (Notice{"Mirvolt cannot reach dash.example.com: the site's certificate is not trusted "
                    "(issuer unknown).",
                    NoticeAction::TryAgain, "", std::nullopt}));
}

// The waiting notice names the host alone, whatever the port, and stays until the answer.
TEST(NoticeButton, EachActionHasItsLabel) {
  // None maps to an empty label. An action added later needs its own row here, as nothing checks
  // that the list is complete.
  const std::pair<NoticeAction, std::string_view> cases[] = {
      {NoticeAction::None, ""},
      {NoticeAction::TryAgain, "Try again"},
      {NoticeAction::OpenInBrowser, "Open in Browser"},
      {NoticeAction::ShowInFolder, "Show in Folder"},
  };
  for (const auto& [action, label] : cases) EXPECT_EQ(noticeActionLabel(action), label);
}

// The port 9443 is left out here, whereas the failure notice for a refused connection does name
// the port. The ellipsis is the single character U+2026, not the three dots used for a cut file
// name.
TEST(WaitingNotice, NamesTheHostAndOffersNothing) {
  EXPECT_EQ(waitingNotice("https://dash.example.com:9443"),
            (Notice{"Waiting for dash.example.com to answer\u2026", NoticeAction::None, "",
                    std::nullopt}));
  // A numeric address is kept whole, dots included.
  EXPECT_EQ(waitingNotice("https://192.0.2.7").text, "Waiting for 192.0.2.7 to answer\u2026");
}

}  // namespace
}  // namespace mirvolt::core
