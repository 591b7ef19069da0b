// The values the storage script and native code agree on: the script's reports, the saved
// file's text, its name, and the engine's quota.
#include "core/storage/local_storage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/page_scripts/page_scripts.hpp"

namespace mirvolt::core::storage {
namespace {

// Checks the text formats that carry a page's local storage between the script and native code.
// Page reports go through parsePageReport; saved files are written by snapshotText and read by
// parseSnapshot, which also needs the origin they must belong to. Both readers refuse items over
// kQuotaUnits and texts over kMaxFileBytes. The remaining tests cover the unit count, the names
// derived from an origin and the script that receives the saved items. This origin has a port, so
// a check that ignored it would be noticed.
constexpr std::string_view kOrigin = "https://dashboard.test:48443";

TEST(LocalStorage, ReportsAreReadOnlyWhenWholeAndWithinTheQuota) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<ReportKind> kind;  // nothing: not a report
    StorageMap items;
  };
  // Fills the quota by itself, so together with the one-letter key "k" it is one unit too many.
  const std::string overQuota = std::string(kQuotaUnits, 'x');
  // A report within the quota, padded with white space to `size` bytes.
  const auto padded = [](std::size_t size) {
    std::string text = R"({"kind":"change","document":"d","items":{"k":"v"}})";
    // White space after the closing brace is still valid JSON, so just the message size changes.
    // The size must exceed the text's length, or resize would cut the report short.
    text.resize(size, ' ');
    return text;
  };
  // The limits are tested on both sides: key "k" plus kQuotaUnits - 1 letters is exactly the quota
  // and accepted, and a message of kMaxFileBytes is read while one byte more is refused even
  // though its items are tiny.
  const std::vector<Case> cases{
      {"start",
       R"({"kind":"start","document":"d1","items":{"token":"t"}})",
       ReportKind::Start,
       {{"token", "t"}}},
      {"change", R"({"kind":"change","document":"d1","items":{}})", ReportKind::Change, {}},
      {"lost", R"({"kind":"lost","document":"d1","items":{}})", ReportKind::Lost, {}},
      {"final",
       R"({"kind":"final","document":"d1","items":{"a":"1","b":""}})",
       ReportKind::Final,
       {{"a", "1"}, {"b", ""}}},
      {"a __proto__ key is an item like any other",
       R"({"kind":"change","document":"d1","items":{"__proto__":"p"}})",
       ReportKind::Change,
       {{"__proto__", "p"}}},
      {"exactly the quota",
       R"({"kind":"change","document":"d","items":{"k":")" + std::string(kQuotaUnits - 1, 'x') +
           R"("}})",
       ReportKind::Change,
       {{"k", std::string(kQuotaUnits - 1, 'x')}}},
      {"over the quota",
       R"({"kind":"change","document":"d","items":{"k":")" + overQuota + R"("}})",
       std::nullopt,
       {}},
      {"a message of exactly the largest size",
       padded(kMaxFileBytes),
       ReportKind::Change,
       {{"k", "v"}}},
      {"a message larger than any report, its items within the quota",
       padded(kMaxFileBytes + 1),
       std::nullopt,
       {}},
      {"not JSON", R"({"kind":"change",)", std::nullopt, {}},
      {"not an object", R"(["change","d",{}])", std::nullopt, {}},
      {"an unknown kind", R"({"kind":"restore","document":"d","items":{}})", std::nullopt, {}},
      {"no document", R"({"kind":"change","items":{}})", std::nullopt, {}},
      {"a document that is no string",
       R"({"kind":"change","document":7,"items":{}})",
       std::nullopt,
       {}},
      {"no items", R"({"kind":"change","document":"d"})", std::nullopt, {}},
      {"items that are no object",
       R"({"kind":"change","document":"d","items":"{}"})",
       std::nullopt,
       {}},
      {"a value that is no string",
       R"({"kind":"change","document":"d","items":{"n":1}})",
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = parsePageReport(c.text);
    // Ends the test on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(report.has_value(), c.kind.has_value());
    if (!report) continue;
    EXPECT_EQ(report->kind, *c.kind);
    // The table has no column for the document, so the expected name is found in the text: "d1"
    // where it appears in quotes, otherwise "d".
    EXPECT_EQ(report->document, c.text.find("\"d1\"") != std::string::npos ? "d1" : "d");
    EXPECT_EQ(report->items, c.items);
  }
}

TEST(LocalStorage, TheQuotaCountsUtf16Units) {
  // Keys and values both count: "ab" with "cd" gives 4, and "k" with a surrogate pair gives 1 + 2
  // = 3.
  const std::vector<std::pair<StorageMap, std::size_t>> cases{
      {{}, 0},
      {{{"ab", "cd"}}, 4},
      {{{"é", "€"}}, 2},             // two and three bytes, one unit each
      {{{"k", "😀"}}, 3},             // four bytes, a surrogate pair
      {{{"k", "\xEF\xBF\xBD"}}, 2},  // U+FFFD: the last three-byte lead, one unit
      {{{"a", ""}, {"b", "c"}}, 3},
  };
  for (const auto& [items, units] : cases) EXPECT_EQ(utf16Units(items), units);
}

TEST(LocalStorage, TheSavedFileHoldsTheOriginAndItsItems) {
  // Picks items that are hard to write: a newline and quotes, a special property name, characters
  // beyond ASCII, and an empty key with an empty value.
  const StorageMap items{{"token", "t\n\"q\""}, {"__proto__", "p"}, {"ü", "😀"}, {"", ""}};
  const std::string text = snapshotText(kOrigin, items);
  // The file must be plain ASCII, so other characters have to be escaped. Without the cast, a
  // signed char would make bytes from 0x80 up negative and they would pass.
  for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text;
  const auto back = parseSnapshot(text, kOrigin);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value(), items);
}

TEST(LocalStorage, ASavedFileIsUsedOnlyWhenItIsThisOriginsStorage) {
  struct Case {
    const char* name;
    std::string text;
    // Tells the reasons apart: an origin of the wrong type counts as another origin, while a
    // missing one means the text is not a saved storage at all.
    const char* error;  // nullptr: used
  };
  // With key "k" the whole string is one unit over the quota; big.substr(1) drops one letter and
  // lands exactly on it.
  const std::string big = std::string(kQuotaUnits, 'x');
  // The two texts of spaces show that size is judged before content: at kMaxFileBytes the text is
  // parsed and found not to be JSON, while one byte more is refused for its size.
  const std::vector<Case> cases{
      {"this origin's", R"({"origin":"https://dashboard.test:48443","items":{"k":"v"}})", nullptr},
      {"empty items", R"({"origin":"https://dashboard.test:48443","items":{}})", nullptr},
      {"not JSON", R"({"origin":"https://dashboard.test:48443","items":{)", "not JSON"},
      {"empty", "", "not JSON"},
      {"no items", R"({"origin":"https://dashboard.test:48443"})", "not a saved local storage"},
      {"no origin", R"({"items":{}})", "not a saved local storage"},
      {"an array", R"([1,2])", "not a saved local storage"},
      {"another origin", R"({"origin":"https://dashboard.test","items":{"k":"v"}})",
       "saved for another origin"},
      {"the origin as a number", R"({"origin":48443,"items":{}})", "saved for another origin"},
      {"a value that is no string",
       R"({"origin":"https://dashboard.test:48443","items":{"k":null}})",
       "an item is not a string"},
      {"exactly the quota",
       R"({"origin":"https://dashboard.test:48443","items":{"k":")" + big.substr(1) + R"("}})",
       nullptr},
      {"over the quota",
       R"({"origin":"https://dashboard.test:48443","items":{"k":")" + big + R"("}})",
       "larger than the storage quota"},
      {"exactly the largest snapshot, read", std::string(kMaxFileBytes, ' '), "not JSON"},
      {"larger than any snapshot", std::string(kMaxFileBytes + 1, ' '),
       "larger than the storage quota"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = parseSnapshot(c.text, kOrigin);
    ASSERT_EQ(items.ok(), c.error == nullptr);
    if (!items) {
      // Reached just when an error was expected, since the assertion above has matched the two, so
      // c.error is not null here.
      EXPECT_EQ(items.error(), c.error);
    }
  }
}

TEST(LocalStorage, NamesAndPatternsFollowTheOrigin) {
  struct Case {
    std::string_view origin;
    const char* fileName;
    const char* pattern;
  };
  const std::vector<Case> cases{
      {"https://dashboard.test:48443", "https_dashboard.test_48443.json",
       "https://dashboard.test/*"},
      {"https://dashboard.test", "https_dashboard.test.json", "https://dashboard.test/*"},
      {"https://127.0.0.1:8443", "https_127.0.0.1_8443.json", "https://127.0.0.1/*"},
      {"https://[::1]:8443", "https_1_8443.json", "https://[::1]/*"},
      {"https://[::1]", "https_1_.json", "https://[::1]/*"},
      {"https://..", "https_...json", "https://../*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.origin));
    EXPECT_EQ(snapshotFileName(c.origin), c.fileName);
    EXPECT_EQ(storageScriptPattern(c.origin), c.pattern);
    // No name leaves the folder it is put in.
    EXPECT_EQ(snapshotFileName(c.origin).find('/'), std::string::npos);
  }
}

TEST(LocalStorage, TheScriptCarriesTheSavedItemsAsTextAndNothingOfThemIsFilledIn) {
  // The saved key and value look like the script's own placeholders. Filling in placeholders after
  // the items were inserted would replace them and change what the page gets back.
  const StorageMap items{{"__MIRVOLT_DASHBOARD_ORIGIN__", "__MIRVOLT_APP_ORIGIN__'</script>"}};
  const std::string script = scripts::localStorageScript(kOrigin, items);
  EXPECT_EQ(script.find("__MIRVOLT_SAVED_ITEMS__"), std::string::npos);
  EXPECT_EQ(script.find("__MIRVOLT_STORAGE_POLL_MS__"), std::string::npos);
  // Shows that the real placeholder for the origin was filled in, port included.
  EXPECT_NE(script.find("const DASHBOARD_ORIGIN = 'https://dashboard.test:48443';"),
            std::string::npos);
  // The items are one JSON string literal of their JSON text, their placeholders left alone.
  EXPECT_NE(script.find(R"(const SAVED = "{\"__MIRVOLT_DASHBOARD_ORIGIN__\":)"), std::string::npos)
      << script;
  // Having no saved items differs from having an empty set: the script then gets null instead of a
  // string.
  const std::string none = scripts::localStorageScript(kOrigin, std::nullopt);
  EXPECT_NE(none.find("const SAVED = null;"), std::string::npos);
}

}  // namespace
}  // namespace mirvolt::core::storage
