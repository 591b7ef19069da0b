#include "core/bridge/request.hpp"

#include "core/bridge/key.hpp"
#include "core/page_scripts/protocol.hpp"

#include <optional>

namespace mirvolt::core::bridge {
namespace {

// The JSON library parses nested values recursively; a cheap scan first keeps hostile nesting
// from reaching it.
bool nestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The fields named, plus "key" when the request is to carry one, and no other.
bool hasExactly(const nlohmann::json& obj, std::initializer_list<std::string_view> fields,
                bool withKey) {
  if (obj.size() != fields.size() + (withKey ? 1 : 0)) return false;
  if (obj.contains("key") != withKey) return false;
  for (std::string_view f : fields)
    if (!obj.contains(f)) return false;
  return true;
}

// expectedKey: the key the request must carry, or nothing when it must carry none.
Result<Request> parse(std::string_view text, std::optional<std::string_view> expectedKey) {
  if (text.size() > kMaxRequestBytes) return Error{"request too large"};
  if (!nestingWithin(text, kMaxDepth)) return Error{"request nested too deeply"};
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{"request is not JSON"};
  if (!doc.is_object()) return Error{"request is not an object"};

  const auto kind = doc.find("kind");
  if (kind == doc.end() || !kind->is_string()) return Error{"request has no kind"};
  const auto key = doc.find("key");
  if (!expectedKey) {
    if (key != doc.end()) return Error{"request has a key where none belongs"};
  } else {
    if (key == doc.end() || !key->is_string()) return Error{"request has no key"};
    // The key is checked before anything but the two fields it needs is looked at.
    if (!keysEqual(key->get_ref<const std::string&>(), *expectedKey))
      return Error{"request has a wrong key"};
  }
  const bool withKey = expectedKey.has_value();

  const std::string& k = kind->get_ref<const std::string&>();
  if (k == protocol::kInvokeKind) {
    if (!hasExactly(doc, {"kind", "id", "cmd", "args"}, withKey))
      return Error{"invocation fields are wrong"};
    const nlohmann::json& id = doc["id"];
    if (!id.is_number_unsigned() || id.get<std::uint64_t>() > kMaxRequestId)
      return Error{"invocation id is not a safe non-negative integer"};
    const nlohmann::json& cmd = doc["cmd"];
    if (!cmd.is_string() || cmd.get_ref<const std::string&>().empty())
      return Error{"invocation command is not a non-empty string"};
    if (!doc["args"].is_object()) return Error{"invocation arguments are not an object"};
    return Request{Invoke{id.get<std::uint64_t>(), cmd.get<std::string>(), std::move(doc["args"])}};
  }
  if (k == protocol::kConsoleKind) {
    if (!hasExactly(doc, {"kind", "args"}, withKey)) return Error{"console fields are wrong"};
    const nlohmann::json& args = doc["args"];
    if (!args.is_array()) return Error{"console arguments are not an array"};
    ConsoleLine line;
    line.args.reserve(args.size());
    for (const nlohmann::json& a : args) {
      if (!a.is_string()) return Error{"console argument is not a string"};
      line.args.push_back(a.get<std::string>());
    }
    return Request{std::move(line)};
  }
  return Error{"unknown request kind"};
}

}  // namespace

Result<Request> parseRequest(std::string_view text, std::string_view expectedKey) {
  return parse(text, expectedKey);
}

Result<Request> parseCheckedSenderRequest(std::string_view text) {
  return parse(text, std::nullopt);
}

}  // namespace mirvolt::core::bridge
