#include "core/page_scripts/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "core/bridge/key.hpp"
#include "core/bridge/request.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/page_scripts/scripts.hpp"
#include "core/text/app_origin.hpp"

namespace mirvolt::core {
namespace {

std::string replaceAll(std::string_view text, std::string_view placeholder,
                       std::string_view value) {
  std::string out;
  out.reserve(text.size() + value.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(placeholder, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(value);
    pos = hit + placeholder.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string withRequestCap(std::string_view script) {
  return replaceAll(script, "__MIRVOLT_MAX_PAGE_REQUEST_BYTES__",
                    std::to_string(bridge::kMaxPageRequestBytes));
}

}  // namespace

namespace bridge {
namespace {

// The script text with every occurrence of the key's placeholder replaced by the key.
std::string withKey(std::string_view script, std::string_view key) {
  return replaceAll(script, kKeyPlaceholder, key);
}

// The relay with every value but the key filled in.
std::string relayWithoutKey() {
  return replaceAll(withRequestCap(scripts::kBridgeRelay), "__MIRVOLT_APP_ORIGIN__", kAppOrigin);
}

}  // namespace

std::string mainWorldScript(std::string_view windowLabel) {
  // The label goes in as a JSON string literal, which is also a JavaScript one.
  const std::string literal = nlohmann::json(std::string(windowLabel))
                                  .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return replaceAll(withRequestCap(scripts::kBridge), "__MIRVOLT_WINDOW_LABEL__", literal);
}

std::string relayScript(std::string_view key) { return withKey(relayWithoutKey(), key); }

std::string pageWorldRelayScript() { return withKey(relayWithoutKey(), ""); }

std::string pageWorldAnswerScript(std::string_view tag,
                                  const std::optional<std::string>& replyText) {
  // ASCII-only literals: older engines take U+2028 and U+2029 in a string literal for line ends.
  const auto literal = [](std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  };
  return "window." + std::string(protocol::kAnswerFunction) + "(" + literal(tag) + ", " +
         (replyText ? literal(*replyText) : std::string("null")) + ")";
}

}  // namespace bridge

std::string scripts::viewScript(std::string_view script) {
  return replaceAll(script, "__MIRVOLT_APP_ORIGIN__", kAppOrigin);
}

std::string scripts::localStorageScript(std::string_view dashboardOrigin,
                                        const std::optional<storage::StorageMap>& restore) {
  // The items go in as the text of a JSON string literal (ASCII only), which the script parses:
  // an object literal would take a "__proto__" key for the object's prototype.
  const std::string saved =
      restore ? nlohmann::json(nlohmann::json(*restore).dump(
                                   -1, ' ', true, nlohmann::json::error_handler_t::replace))
                    .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
              : std::string("null");
  std::string script = replaceAll(kLocalStorage, "__MIRVOLT_STORAGE_POLL_MS__",
                                  std::to_string(storage::kPollInterval.count()));
  script = replaceAll(script, "__MIRVOLT_DASHBOARD_ORIGIN__", dashboardOrigin);
  script = replaceAll(script, "__MIRVOLT_APP_ORIGIN__", kAppOrigin);
  // Last, so that no placeholder inside the page's items is filled in.
  return replaceAll(script, "__MIRVOLT_SAVED_ITEMS__", saved);
}

std::string scripts::finalMapScript(std::string_view dashboardOrigin) {
  return replaceAll(kFinalMap, "__MIRVOLT_DASHBOARD_ORIGIN__", dashboardOrigin);
}

}  // namespace mirvolt::core
