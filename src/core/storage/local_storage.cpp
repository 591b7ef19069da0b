#include "core/storage/local_storage.hpp"

#include <nlohmann/json.hpp>

#include "core/page_scripts/protocol.hpp"

namespace mirvolt::core::storage {
namespace {

// UTF-16 code units of well-formed UTF-8: one for each sequence of up to three bytes, two for
// a four-byte sequence; a stray byte counts one, as its replacement character would.
std::size_t utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The JSON object's members as items, if every one is a string.
std::optional<StorageMap> itemsOf(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  StorageMap items;
  for (const auto& [key, value] : object.items()) {
    if (!value.is_string()) return std::nullopt;
    items.emplace(key, value.get<std::string>());
  }
  return items;
}

nlohmann::json parseJson(std::string_view text) {
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::size_t utf16Units(const StorageMap& items) {
  std::size_t units = 0;
  for (const auto& [key, value] : items) units += utf16Units(key) + utf16Units(value);
  return units;
}

std::optional<PageReport> parsePageReport(std::string_view text) {
  if (text.size() > kMaxFileBytes) return std::nullopt;
  const nlohmann::json message = parseJson(text);
  if (!message.is_object()) return std::nullopt;
  const auto kind = message.find("kind");
  const auto document = message.find("document");
  const auto items = message.find("items");
  if (kind == message.end() || !kind->is_string() || document == message.end() ||
      !document->is_string() || items == message.end())
    return std::nullopt;
  static const std::map<std::string, ReportKind, std::less<>> kKinds{
      {std::string(protocol::kStartReport), ReportKind::Start},
      {std::string(protocol::kChangeReport), ReportKind::Change},
      {std::string(protocol::kLostReport), ReportKind::Lost},
      {std::string(protocol::kFinalReport), ReportKind::Final}};
  const auto named = kKinds.find(kind->get<std::string>());
  if (named == kKinds.end()) return std::nullopt;
  auto map = itemsOf(*items);
  if (!map || utf16Units(*map) > kQuotaUnits) return std::nullopt;
  return PageReport{named->second, document->get<std::string>(), std::move(*map)};
}

std::string storageScriptPattern(std::string_view origin) {
  const std::size_t hostStart = origin.find("://");
  if (hostStart == std::string_view::npos) return std::string(origin) + "/*";
  std::size_t from = hostStart + 3;
  // An IPv6 host is in brackets, with colons of its own.
  if (origin.substr(from).starts_with('[')) {
    from = origin.find(']', from);
    if (from == std::string_view::npos) return std::string(origin) + "/*";
  }
  const std::size_t port = origin.find(':', from);
  return std::string(origin.substr(0, port)) + "/*";
}

std::string snapshotFileName(std::string_view origin) {
  std::string name;
  for (const char c : origin) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-';
    name += kept ? c : '_';
  }
  // "https://" is three characters that are not kept; one underscore for a run of them reads
  // better and stays unique enough, the origin inside the file decides.
  std::string collapsed;
  for (const char c : name)
    if (c != '_' || collapsed.empty() || collapsed.back() != '_') collapsed += c;
  return collapsed + ".json";
}

std::string snapshotText(std::string_view origin, const StorageMap& items) {
  const nlohmann::json snapshot{{"origin", std::string(origin)}, {"items", items}};
  return snapshot.dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace) +
         "\n";
}

Result<StorageMap> parseSnapshot(std::string_view text, std::string_view origin) {
  if (text.size() > kMaxFileBytes) return Error{"larger than the storage quota"};
  const nlohmann::json snapshot = parseJson(text);
  if (snapshot.is_discarded()) return Error{"not JSON"};
  if (!snapshot.is_object() || !snapshot.contains("origin") || !snapshot.contains("items"))
    return Error{"not a saved local storage"};
  if (snapshot["origin"] != std::string(origin)) return Error{"saved for another origin"};
  auto items = itemsOf(snapshot["items"]);
  if (!items) return Error{"an item is not a string"};
  if (utf16Units(*items) > kQuotaUnits) return Error{"larger than the storage quota"};
  return std::move(*items);
}

}  // namespace mirvolt::core::storage
