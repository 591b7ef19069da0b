// The refusal's answer text, console lines, the per-run key and the page-side scripts it is put
// into.
#include <gtest/gtest.h>

#include <set>

#include "bridge_test_util.hpp"
#include "core/bridge/key.hpp"
#include "core/bridge/request.hpp"
#include "core/console/console_line.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"

namespace mirvolt {
namespace {

using core::bridge::dispatch;
using core::bridge::Outcome;
using nlohmann::json;
using testing::consoleText;
using testing::invokeText;
using testing::kTestKey;
using testing::rejection;

constexpr std::string_view kHostPage = "mirvolt://localhost/index.html";

TEST(BridgeReply, RefusalText) {
  EXPECT_EQ(json::parse(core::bridge::replyError(4, "no")),
            (json{{"id", 4}, {"ok", false}, {"error", "no"}}));
}

TEST(BridgeConsole, LinesAreJoinedAndEscapedIntoOneLine) {
  using core::bridge::formatConsoleLine;
  const std::pair<std::vector<std::string>, std::string_view> rows[] = {
      {{"Could not update window theme:", "Command shell:window|set_theme not allowed by ACL"},
       "Could not update window theme: Command shell:window|set_theme not allowed by ACL"},
      {{}, ""},
      {{"", ""}, " "},
      {{"a\nb", "c\rd\te"}, "a\\nb c\\rd\\te"},
      {{std::string("nul\0x", 5)}, "nul\\x00x"},
      {{"\x1b[31m", "\x7f", "\x1f"}, "\\x1b[31m \\x7f \\x1f"},
      {{"back\\slash"}, "back\\slash"},
      {{"caf\xc3\xa9 \xe2\x80\xa8"}, "caf\xc3\xa9 \xe2\x80\xa8"},
      // C1 controls (CSI U+009B starts an escape sequence on many terminals).
      {{"\xc2\x9b"
        "2J",
        "\xc2\x80\xc2\x9f"},
       "\\u{009b}2J \\u{0080}\\u{009f}"},
      {{"\xc2\xa0\xc2\x7f"}, "\xc2\xa0\xc2\\x7f"},  // U+00A0 is shown; a lone 0x7f is escaped
      // Bidirectional overrides and isolates, which reorder the rest of the line.
      {{"a\xe2\x80\xae"
        "fdp.exe"},
       "a\\u{202e}fdp.exe"},
      {{"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9"},
       "\\u{202a}\\u{202c}\\u{2066}\\u{2069}"},
      // The implicit marks, which reorder as much as an isolate can.
      {{"\xe2\x80\x8e\xe2\x80\x8f", "\xd8\x9c"}, "\\u{200e}\\u{200f} \\u{061c}"},
      {{"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
       "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},  // their neighbours are shown
      {{"\xe2\x80\x8d\xe2\x80\x90\xd8\x9b\xd8\x9d"}, "\xe2\x80\x8d\xe2\x80\x90\xd8\x9b\xd8\x9d"},
      {{"cut \xe2\x80", "\xc2"}, "cut \xe2\x80 \xc2"},  // truncated sequences pass as bytes
  };
  for (const auto& [args, line] : rows) EXPECT_EQ(formatConsoleLine(args), line);
}

TEST(BridgeConsole, WrittenOnlyForTheAppLocalDocumentWithTheKey) {
  const core::bridge::Session session{kTestKey};
  const auto line = dispatch(session, consoleText({"Mirvolt dashboard loaded"}), kHostPage);
  ASSERT_TRUE(std::holds_alternative<core::bridge::WriteLine>(line));
  EXPECT_EQ(std::get<core::bridge::WriteLine>(line).line, "Mirvolt dashboard loaded");
  for (std::string_view url :
       {"https://dashboard.test:48443/", "about:blank", "", "mirvolt://localhost.evil/",
        "mirvolt://localhost:1/", "mirvolt://localhost@evil/", "mirvolt://other/"})
    EXPECT_TRUE(
        std::holds_alternative<core::bridge::Drop>(dispatch(session, consoleText({"x"}), url)));
  EXPECT_TRUE(std::holds_alternative<core::bridge::Drop>(
      dispatch(session, consoleText({"x"}, std::string(64, 'a')), kHostPage)));
}

// Without script worlds (WKWebView before macOS 11) the relay carries no key and the backend
// vouches for the sender frame; what the page sends is still judged in full.
TEST(BridgeCheckedSender, UnkeyedRequestsAreDecidedAsKeyedOnes) {
  const core::bridge::Session session{kTestKey};
  const auto unkeyed = [](std::string text) {
    json doc = json::parse(text);
    doc.erase("key");
    return doc.dump();
  };
  struct Row {
    const char* name;
    std::string message;
    std::string_view document;
    std::string outcome;  // "drop", "line:TEXT" or "refused:TEXT"
  };
  const Row rows[] = {
      {"console_from_host_page", unkeyed(consoleText({"a", "b"})), kHostPage, "line:a b"},
      {"console_from_other_top_level_document", unkeyed(consoleText({"a"})),
       "https://dashboard.test:48443/", "drop"},
      {"invoke_refused", unkeyed(invokeText("shell:window|set_theme", {{"value", "dark"}})),
       kHostPage,
       "refused:" +
           rejection(dispatch(session, invokeText("shell:window|set_theme", {{"value", "dark"}}),
                              kHostPage))},
      {"leading_white_space", "  \n" + unkeyed(consoleText({"x"})), kHostPage, "line:x"},
      {"key_of_its_own", consoleText({"x"}), kHostPage, "drop"},
      {"wrong_key_of_its_own", consoleText({"x"}, std::string(64, '0')), kHostPage, "drop"},
      {"empty_object", "{}", kHostPage, "drop"},
      {"empty_object_with_space", "{ }", kHostPage, "drop"},
      {"key_field_of_any_kind", R"({"kind":"console","key":null,"args":["x"]})", kHostPage, "drop"},
      {"not_an_object", "[\"console\"]", kHostPage, "drop"},
      {"empty_text", "", kHostPage, "drop"},
      {"truncated", "{\"kind\":\"console\",\"args\":[", kHostPage, "drop"},
      {"extra_field", R"({"kind":"console","args":["x"],"more":1})", kHostPage, "drop"},
  };
  for (const Row& row : rows) {
    const Outcome outcome = core::bridge::dispatchFromCheckedSender(row.message, row.document);
    std::string got = "drop";
    if (const auto* line = std::get_if<core::bridge::WriteLine>(&outcome))
      got = "line:" + line->line;
    else if (std::holds_alternative<core::bridge::Reply>(outcome))
      got = "refused:" + rejection(outcome);
    else if (!std::holds_alternative<core::bridge::Drop>(outcome))
      got = "other";
    EXPECT_EQ(got, row.outcome) << row.name;
  }
}

TEST(BridgeKey, RandomPerProcessAndPutOnlyIntoTheRelay) {
  const std::string_view key = core::bridge::bridgeKey().value();
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string_view::npos);
  EXPECT_EQ(core::bridge::bridgeKey().value().data(), key.data()) << "made once per process";
  std::set<std::string> draws;
  for (int i = 0; i < 8; ++i) draws.insert(core::bridge::randomHex(16).value());
  EXPECT_EQ(draws.size(), 8u);
  // More than one draw's worth of bytes: the bytes after the first 256 are random too.
  const std::string wide = core::bridge::randomHex(300).value();
  ASSERT_EQ(wide.size(), 600u);
  EXPECT_NE(wide.substr(512), std::string(88, '0'));

  EXPECT_TRUE(core::bridge::keysEqual(key, std::string(key)));
  EXPECT_FALSE(core::bridge::keysEqual(key, key.substr(1)));
  EXPECT_FALSE(core::bridge::keysEqual("", "a"));

  const std::string relay = core::bridge::relayScript(key);
  EXPECT_NE(relay.find(key), std::string::npos);
  EXPECT_EQ(relay.find(core::bridge::kKeyPlaceholder), std::string::npos);
  EXPECT_NE(relay.find("origin !== 'mirvolt://localhost'"), std::string::npos);
  const std::string main = core::bridge::mainWorldScript("main");
  EXPECT_EQ(main.find(key), std::string::npos) << "the key never enters the main world";
  EXPECT_EQ(main.find("__MIRVOLT_WINDOW_LABEL__"), std::string::npos);
  // Both sides of the page measure requests against the one cap the native side derives.
  const std::string cap = std::to_string(core::bridge::kMaxPageRequestBytes);
  for (const std::string* script : {&main, &relay}) {
    EXPECT_EQ(script->find("__MIRVOLT_MAX_PAGE_REQUEST_BYTES__"), std::string::npos);
    EXPECT_NE(script->find(" = " + cap + ";"), std::string::npos);
  }
  EXPECT_NE(main.find("const windowLabel = \"main\";"), std::string::npos);
  EXPECT_NE(core::bridge::mainWorldScript("a\"b\xe2\x80\xa8")
                .find("const windowLabel = \"a\\\"b\\u2028\";"),
            std::string::npos);
  EXPECT_EQ(std::string(core::scripts::kGlobalApi).find(key), std::string::npos);

  // The page world, where there is no world of the bridge's own, never gets the key.
  const std::string pageWorldRelay = core::bridge::pageWorldRelayScript();
  EXPECT_EQ(pageWorldRelay.find(key), std::string::npos);
  EXPECT_EQ(pageWorldRelay.find(core::bridge::kKeyPlaceholder), std::string::npos);
  EXPECT_NE(pageWorldRelay.find("const KEY = '';"), std::string::npos);

  // The view scripts get the app-local origin and keep no placeholder of a run-time value.
  for (std::string_view script : {core::scripts::kViewHost, core::scripts::kViewKeys,
                                  core::scripts::kFrameFocus, core::scripts::kFocusRequests}) {
    const std::string filled = core::scripts::viewScript(script);
    EXPECT_EQ(filled.find("__MIRVOLT_"), std::string::npos) << filled;
    EXPECT_NE(filled.find("'mirvolt://localhost'"), std::string::npos) << filled;
  }
}

// The call that answers the page-world relay: both arguments as ASCII-only string literals,
// so that no reply text can end the literal or, in older engines, the line.
TEST(BridgePageWorldAnswer, ArgumentsAreSafeLiterals) {
  using core::bridge::pageWorldAnswerScript;
  // The answer function's call with these arguments.
  const auto call = [](std::string_view arguments) {
    return "window." + std::string(core::protocol::kAnswerFunction) + "(" + std::string(arguments) +
           ")";
  };
  const std::pair<std::string, std::string_view> rows[] = {
      {pageWorldAnswerScript("t:1", std::string(R"({"id":1,"ok":true,"value":null})")),
       R"("t:1", "{\"id\":1,\"ok\":true,\"value\":null}")"},
      {pageWorldAnswerScript("t:2", std::nullopt), R"("t:2", null)"},
      {pageWorldAnswerScript("\");alert(1);//", std::nullopt), R"("\");alert(1);//", null)"},
      {pageWorldAnswerScript("t", std::string("a\xe2\x80\xa8"
                                              "b\n")),
       R"("t", "a\u2028b\n")"},
      {pageWorldAnswerScript("t", std::string("bad \xff utf-8")), R"("t", "bad \ufffd utf-8")"},
  };
  for (const auto& [script, arguments] : rows) EXPECT_EQ(script, call(arguments));
}

}  // namespace
}  // namespace mirvolt
