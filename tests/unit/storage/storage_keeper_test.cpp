// Which reports of the dashboard's documents are saved, and when the saved items are restored:
// sequences of reports, each with what is written after it and what a new document restores.
#include "core/storage/storage_keeper.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirvolt::core::storage {
namespace {

constexpr std::string_view kOrigin = "https://dashboard.test:48443";
using K = ReportKind;
using Items = std::optional<StorageMap>;

const StorageMap kToken{{"token", "t"}};
const StorageMap kOther{{"token", "t2"}, {"theme", "dark"}};

struct Step {
  K kind;
  const char* document;
  StorageMap items;
  Items written;   // what is written after this report (nothing: no write)
  Items restores;  // what a document starting now would restore
  bool scriptChanged = false;
};

struct Case {
  const char* name;
  StorageMap saved;  // the file's items at start-up
  std::vector<Step> steps;
  bool writeFails = false;
};

// Other documents that start in the saved storage: each is remembered as having held items.
std::vector<Step> othersStart(int count, const StorageMap& saved) {
  static const char* const kNames[] = {"b", "c", "d", "e", "f", "g", "h", "i", "j"};
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) steps.push_back({K::Start, kNames[i], saved, {}, {}});
  return steps;
}

// Document "a" signs in, `others` documents start after it, and "a" signs out: the keeper
// remembers the last eight documents, so a sign-out counts from a document among them.
Case signOutAfter(const char* name, int others, bool written) {
  std::vector<Step> steps{{K::Start, "a", {}, {}, {}}, {K::Change, "a", kToken, kToken, {}}};
  for (const Step& step : othersStart(others, kToken)) steps.push_back(step);
  steps.push_back({K::Change, "a", {}, written ? Items{StorageMap{}} : Items{}, {}});
  return Case{name, {}, steps};
}

// Eight documents have started before "a" does; "a" signs in, a ninth other starts, and the
// sign-out of "a", the newest but one, still counts.
Case signOutOfTheNewest() {
  std::vector<Step> steps = othersStart(8, {});
  steps.push_back({K::Start, "a", {}, {}, {}});
  steps.push_back({K::Change, "a", kToken, kToken, {}});
  steps.push_back({K::Start, "j", kToken, {}, {}});
  steps.push_back({K::Change, "a", {}, StorageMap{}, {}});
  return Case{"the oldest document is forgotten first, not the one on view", {}, steps};
}

class StorageKeeperTable : public testing::TestWithParam<Case> {};

TEST_P(StorageKeeperTable, Sequence) {
  const Case& c = GetParam();
  StorageKeeper keeper{std::string(kOrigin), c.saved};
  EXPECT_EQ(keeper.restoreItems(), c.saved.empty() ? Items{} : Items{c.saved});
  EXPECT_FALSE(keeper.documentReported());
  int index = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    auto answer = keeper.onReport({step.kind, step.document, step.items});
    ASSERT_EQ(answer.write.has_value(), step.written.has_value());
    if (answer.write) {
      const auto parsed = parseSnapshot(*answer.write, kOrigin);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed.value(), *step.written);
      if (keeper.onWritten(!c.writeFails, *answer.write)) answer.scriptChanged = true;
    }
    EXPECT_EQ(keeper.restoreItems(), step.restores);
    EXPECT_EQ(answer.scriptChanged, step.scriptChanged);
    EXPECT_TRUE(keeper.documentReported());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, StorageKeeperTable,
    testing::Values(
        Case{"a first run: every change is written, an unchanged map is not",
             {},
             {{K::Start, "a", {}, {}, {}},
              {K::Change, "a", kToken, kToken, {}},
              {K::Change, "a", kToken, {}, {}},
              {K::Final, "a", kOther, kOther, {}},
              {K::Final, "a", kOther, {}, {}}}},
        Case{"the first document restores the saved items; no later one does",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true},
              {K::Change, "b", kOther, kOther, {}},
              {K::Start, "c", kOther, {}, {}}}},
        Case{"a sign-out (cleared in the document that held the items) is written",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true},
              {K::Change, "a", {}, StorageMap{}, {}},
              {K::Start, "b", {}, {}, {}}}},
        Case{"items signed in during the run and cleared again are written both times",
             {},
             {{K::Start, "a", {}, {}, {}},
              {K::Change, "a", kToken, kToken, {}},
              {K::Change, "a", {}, StorageMap{}, {}}}},
        Case{"the engine's storage lost under a document keeps the saved items and restores them "
             "into the next document",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true},
              {K::Lost, "a", {}, {}, kToken, true},
              {K::Change, "a", {}, {}, kToken},
              {K::Start, "b", kToken, {}, {}, true},
              {K::Change, "b", {}, StorageMap{}, {}}}},
        Case{"after the loss the document signs in again: written, and a sign-out then too",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true},
              {K::Lost, "a", {}, {}, kToken, true},
              {K::Change, "a", kOther, kOther, kOther, true},
              {K::Change, "a", {}, StorageMap{}, {}, true}}},
        Case{"a document that starts empty while items are saved found lost storage: kept",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true},
              {K::Start, "b", {}, {}, kToken, true},
              {K::Change, "b", {}, {}, kToken},
              {K::Final, "b", {}, {}, kToken}}},
        Case{"an empty report from a document never seen with items writes nothing",
             kToken,
             {{K::Start, "a", kToken, {}, {}, true}, {K::Change, "z", {}, {}, {}}}},
        Case{"a failed write is tried again with the next report of the same map",
             {},
             {{K::Change, "a", kToken, kToken, {}}, {K::Change, "a", kToken, kToken, {}}},
             /*writeFails=*/true},
        signOutAfter("seven documents later the signing-in one is remembered", 7, true),
        signOutAfter("eight documents later it is forgotten: its empty map writes nothing", 8,
                     false),
        signOutOfTheNewest()),
    [](const testing::TestParamInfo<Case>& param) { return "case" + std::to_string(param.index); });

// Reports that come while a write is under way, and the answers of writes in the order the
// backend may give them: the file is written once per new map, and only the answer for the
// write under way counts.
TEST(StorageKeeper, WritesUnderWay) {
  StorageKeeper keeper{std::string(kOrigin), {}};
  const auto first = keeper.onReport({K::Change, "a", kToken}).write;
  ASSERT_TRUE(first);
  EXPECT_FALSE(keeper.onReport({K::Change, "a", kToken}).write) << "the same map again";
  const auto second = keeper.onReport({K::Change, "a", kOther}).write;
  ASSERT_TRUE(second);
  EXPECT_FALSE(keeper.onWritten(false, *first));
  EXPECT_FALSE(keeper.onReport({K::Change, "a", kOther}).write)
      << "the first write's answer came late: the second is still under way";
  EXPECT_FALSE(keeper.onWritten(true, *second));
  EXPECT_FALSE(keeper.onReport({K::Change, "a", kOther}).write) << "saved";
  EXPECT_TRUE(keeper.onReport({K::Change, "a", kToken}).write);
}

}  // namespace
}  // namespace mirvolt::core::storage
