// Saving a download: the name the dialog proposes, its folder, the target the answer makes, and
// the notices that follow the file.
#include "core/web_view/downloads.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mirvolt::core {
namespace {

// Covers a download from the proposed file name to the last notice. Names and targets are checked
// by plain functions fed from tables: a doubtful name is rewritten into a usable one, but a
// doubtful target is refused outright. SaveProgress keeps state, so its steps run in order on one
// object, which ends with either finished or failed.
TEST(Downloads, TheProposedNameIsOneFileInTheFolder) {
  struct Case {
    const char* suggested;
    const char* url;
    const char* expected;
  };
  // The address is used only when no name is suggested, without its query and with percent escapes
  // decoded. In "../../etc/passwd" the slashes become underscores and the leading dots go, which
  // leaves "_.._etc_passwd". A name with nothing left becomes "download".
  const Case cases[] = {
      {"flows.json", "", "flows.json"},
      {"", "https://dashboard.test:48443/export/flows%20all.json?x=1", "flows all.json"},
      {"../../etc/passwd", "", "_.._etc_passwd"},
      {"/etc/passwd", "", "_etc_passwd"},
      {"..\\..\\boot.ini", "", "_.._boot.ini"},
      {"..", "", "download"},
      {".", "", "download"},
      {"...", "", "download"},
      {".bashrc", "", "bashrc"},
      {"  report.csv  ", "", "report.csv"},
      {"a\nb\tc\x7f.csv", "", "a b c .csv"},
      {"", "https://dashboard.test:48443/", "download"},
      {"", "blob:https://dashboard.test:48443/1c3e-22", "download"},
      {"", "", "download"},
      {"r\xc3\xa9sum\xc3\xa9.pdf", "", "r\xc3\xa9sum\xc3\xa9.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(saveName(c.suggested, c.url), c.expected) << c.suggested;
  // Shortened as a notice shows a name, never into two pieces of one UTF-8 sequence.
  const std::string longName = std::string(59, 'a') + "\xc3\xa9" + ".csv";
  // The accented letter fills bytes 60 and 61, so a cut after byte 60 would split it. It is
  // dropped whole instead, and three dots follow the 59 letters.
  EXPECT_EQ(saveName(longName, ""), std::string(59, 'a') + "...");
}

TEST(Downloads, TheDialogOpensInDownloadsOrHome) {
  EXPECT_EQ(saveFolder("/home/ann/Downloads", "/home/ann"), "/home/ann/Downloads");
  EXPECT_EQ(saveFolder("", "/home/ann"), "/home/ann");
}

TEST(Downloads, OnlyAFileTheDialogNamedIsWrittenTo) {
  struct Case {
    const char* chosen;
    bool existed;
    std::optional<SaveTarget> expected;
  };
  // A target must be an absolute path to a file, with no empty, "." or ".." part. Whether the file
  // existed is passed through unchanged.
  const Case cases[] = {
      {"/home/ann/Downloads/flows.json", false,
       SaveTarget{"/home/ann/Downloads/flows.json", false}},
      {"/home/ann/Downloads/flows.json", true, SaveTarget{"/home/ann/Downloads/flows.json", true}},
      {"/flows.json", false, SaveTarget{"/flows.json", false}},
      {"", false, std::nullopt},
      {"flows.json", false, std::nullopt},
      {"/home/ann/Downloads/", false, std::nullopt},
      {"/home/ann/../root/flows.json", false, std::nullopt},
      {"/home/ann/./flows.json", false, std::nullopt},
      {"/home//ann/flows.json", false, std::nullopt},
      {"/", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(saveTarget(c.chosen, c.existed), c.expected) << c.chosen;
  // The explicit length keeps the NUL and the "b" after it in the view; without it the text would
  // end at "/home/a".
  EXPECT_EQ(saveTarget(std::string_view("/home/a\0b", 9), false), std::nullopt) << "a NUL";
}

// One download's notices from its first bytes to its end, as the user sees them.
TEST(Downloads, ProgressNoticesFollowTheFileToItsEnd) {
  struct Step {
    std::uint64_t bytes, total;
    std::optional<std::string> text;  // nothing: no new notice
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A notice comes only when its text would change. One byte of 200 is half a percent, rounds down
  // to 0% and stays silent; the second makes 1%. With a total of 0 the size is unknown, and whole
  // millions of bytes are shown: 3500000 gives 3 MB.
  const Case cases[] = {
      {"a known size",
       {{0, 200, "Saving flows.json\u2026 0%"},
        {1, 200, std::nullopt},
        {2, 200, "Saving flows.json\u2026 1%"},
        {100, 200, "Saving flows.json\u2026 50%"},
        {100, 200, std::nullopt},
        {200, 200, "Saving flows.json\u2026 100%"},
        {250, 200, std::nullopt}}},
      {"an unknown size",
       {{10, 0, "Saving flows.json\u2026 0 MB"},
        {999999, 0, std::nullopt},
        {1000000, 0, "Saving flows.json\u2026 1 MB"},
        {3500000, 0, "Saving flows.json\u2026 3 MB"}}},
  };
  for (const auto& c : cases) {
    SaveProgress progress("flows.json", "/home/ann/Downloads/flows.json");
    for (const Step& step : c.steps) {
      const auto notice = progress.received(step.bytes, step.total);
      EXPECT_EQ(notice ? std::optional(notice->text) : std::nullopt, step.text)
          << c.name << " at " << step.bytes;
      if (notice) {
        EXPECT_EQ(notice->action, NoticeAction::None) << c.name;
      }
    }
    const Notice done = progress.finished();
    EXPECT_EQ(done.text, "Saved flows.json") << c.name;
    EXPECT_EQ(done.action, NoticeAction::ShowInFolder) << c.name;
    EXPECT_EQ(done.actionUrl, "/home/ann/Downloads/flows.json") << c.name;
    EXPECT_EQ(done.hideAfter, kSavedNoticeTime) << c.name;
    // Progress that arrives late must not replace the final notice.
    EXPECT_EQ(progress.received(1, 1), std::nullopt) << c.name << ": nothing after the end";
  }
  // The line break in the name is shown as a space in the notice.
  SaveProgress failed("a\nb.csv", "/tmp/a b.csv");
  const auto notice = failed.failed(false);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Mirvolt could not save a b.csv");
  EXPECT_EQ(notice->action, NoticeAction::None);
  EXPECT_EQ(notice->hideAfter, kSavedNoticeTime);
  // The argument to failed tells whether the user cancelled.
  SaveProgress cancelled("a.csv", "/tmp/a.csv");
  EXPECT_EQ(cancelled.failed(true), std::nullopt) << "the user's own cancel says nothing";
}

}  // namespace
}  // namespace mirvolt::core
