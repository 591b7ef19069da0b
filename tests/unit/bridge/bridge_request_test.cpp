// The bridge's request parser: every malformed form and every wrong key is rejected, and the
// dispatcher turns each of them into no effect at all.
#include <gtest/gtest.h>

#include "bridge_test_util.hpp"
#include "core/bridge/request.hpp"

namespace mirvolt {
namespace {

using core::bridge::parseRequest;
using nlohmann::json;
using testing::consoleText;
using testing::invokeText;
using testing::kTestKey;

std::string withField(std::string_view field, json value) {
  json doc = json::parse(invokeText("shell:window|theme"));
  doc[std::string(field)] = std::move(value);
  return doc.dump();
}

std::string without(std::string text, std::string_view field) {
  json doc = json::parse(text);
  doc.erase(std::string(field));
  return doc.dump();
}

// An invocation whose args hold `depth` nested arrays under "a", after the raw members `before`.
std::string nested(int depth, std::string_view before = "") {
  return "{\"kind\":\"invoke\",\"key\":\"" + std::string(kTestKey) +
         "\",\"id\":1,\"cmd\":\"x\",\"args\":{" + std::string(before) +
         "\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

TEST(BridgeRequest, MalformedFormsAndWrongKeysAreRejected) {
  const std::string key(kTestKey);
  std::string big = invokeText("shell:window|theme", {{"pad", std::string(1024 * 1024, 'a')}});
  std::string tooDeep = nested(core::bridge::kMaxDepth - 1);  // two more levels around it
  // The cap is on UTF-8 bytes: one byte over it, in plain letters or in two-byte characters
  // that are far fewer than the cap.
  const std::size_t room = core::bridge::kMaxRequestBytes - invokeText("x", {{"pad", ""}}).size();
  const std::string oneOver = invokeText("x", {{"pad", std::string(room + 1, 'a')}});
  std::string twoByteOver;
  for (std::size_t i = 0; i < room / 2 + 1; ++i) twoByteOver += "\xC3\xA9";
  twoByteOver = invokeText("x", {{"pad", twoByteOver}});
  const std::pair<std::string_view, std::string> cases[] = {
      {"empty", ""},
      {"not JSON", "hello"},
      {"truncated", invokeText("x").substr(0, 20)},
      {"trailing text", invokeText("x") + " x"},
      {"two documents", invokeText("x") + invokeText("x")},
      {"array", "[]"},
      {"null", "null"},
      {"string", "\"invoke\""},
      {"empty object", "{}"},
      {"no kind", without(invokeText("x"), "kind")},
      {"kind a number", withField("kind", 1)},
      {"unknown kind", withField("kind", "eval")},
      {"no key", without(invokeText("x"), "key")},
      {"key a number", withField("key", 1)},
      {"key null", withField("key", nullptr)},
      {"empty key", withField("key", "")},
      {"wrong key", withField("key", std::string(64, '0'))},
      {"key prefix", withField("key", key.substr(0, 63))},
      {"key too long", withField("key", key + "0")},
      {"key first byte differs", withField("key", "f" + key.substr(1))},
      {"key last byte differs", withField("key", key.substr(0, 63) + "0")},
      {"key upper case",
       withField("key", "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF")},
      {"no id", without(invokeText("x"), "id")},
      {"negative id", withField("id", -1)},
      {"fractional id", withField("id", 1.5)},
      {"id a string", withField("id", "1")},
      {"id beyond 2^53-1", withField("id", std::uint64_t{1} << 53)},
      {"no cmd", without(invokeText("x"), "cmd")},
      {"cmd a number", withField("cmd", 5)},
      {"empty cmd", withField("cmd", "")},
      {"no args", without(invokeText("x"), "args")},
      {"args an array", withField("args", json::array())},
      {"args a string", withField("args", "{}")},
      {"args null", withField("args", nullptr)},
      {"extra field", withField("origin", "mirvolt://localhost")},
      {"console args not an array", json{{"kind", "console"}, {"key", key}, {"args", "x"}}.dump()},
      {"console arg a number", json{{"kind", "console"}, {"key", key}, {"args", {"a", 1}}}.dump()},
      {"console extra field",
       json{{"kind", "console"}, {"key", key}, {"args", {"a"}}, {"id", 1}}.dump()},
      {"console wrong key", consoleText({"a"}, std::string(64, 'f'))},
      {"oversized", big},
      {"one byte over the cap", oneOver},
      {"over the cap in bytes, not in characters", twoByteOver},
      {"nested too deeply", tooDeep},
      // An escaped quote does not end its string, so the brackets after it are counted.
      {"nested too deeply after an escaped quote",
       nested(core::bridge::kMaxDepth - 1, R"("s":"\"",)")},
      {"invalid UTF-8", "{\"kind\":\"console\",\"key\":\"" + key + "\",\"args\":[\"\xff\"]}"},
      {"lone surrogate", "{\"kind\":\"console\",\"key\":\"" + key + "\",\"args\":[\"\\ud800\"]}"},
  };
  const core::bridge::Session session{kTestKey};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(parseRequest(text, kTestKey).ok());
    EXPECT_TRUE(std::holds_alternative<core::bridge::Drop>(
        core::bridge::dispatch(session, text, "mirvolt://localhost/")));
  }
}

TEST(BridgeRequest, WellFormedRequestsParse) {
  auto call = parseRequest(invokeText("shell:window|set_theme", {{"value", "dark"}}, 9), kTestKey);
  ASSERT_TRUE(call.ok()) << call.error();
  const auto& invoke = std::get<core::bridge::Invoke>(call.value());
  EXPECT_EQ(invoke.id, 9u);
  EXPECT_EQ(invoke.cmd, "shell:window|set_theme");
  EXPECT_EQ(invoke.args, (json{{"value", "dark"}}));

  auto line = parseRequest(consoleText({"a", "b"}), kTestKey);
  ASSERT_TRUE(line.ok()) << line.error();
  EXPECT_EQ(std::get<core::bridge::ConsoleLine>(line.value()).args,
            (std::vector<std::string>{"a", "b"}));

  // The largest id and nesting at the limit are still fine, and so is a text just under the cap.
  EXPECT_TRUE(parseRequest(withField("id", core::bridge::kMaxRequestId), kTestKey).ok());
  EXPECT_TRUE(parseRequest(nested(core::bridge::kMaxDepth - 2), kTestKey).ok());
  // Depth is how deep values nest, not how many there are.
  EXPECT_TRUE(
      parseRequest(
          invokeText(
              "x", {{"flat", json(std::vector<json>(2 * core::bridge::kMaxDepth, json::array()))}}),
          kTestKey)
          .ok());
  // Brackets inside strings do not count as nesting.
  EXPECT_TRUE(parseRequest(invokeText("x", {{"s", std::string(500, '[')}}), kTestKey).ok());
  EXPECT_TRUE(parseRequest(invokeText("x", {{"s", "\"" + std::string(100, '[')}}), kTestKey).ok());
  const std::string shell = invokeText("x", {{"pad", ""}});
  const std::string atCap =
      invokeText("x", {{"pad", std::string(core::bridge::kMaxRequestBytes - shell.size(), 'a')}});
  ASSERT_EQ(atCap.size(), core::bridge::kMaxRequestBytes);
  EXPECT_TRUE(parseRequest(atCap, kTestKey).ok());
}

}  // namespace
}  // namespace mirvolt
