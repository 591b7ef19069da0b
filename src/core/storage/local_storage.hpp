// The dashboard's localStorage as Mirvolt keeps it across runs. The engine gives the framed
// dashboard (another site than the host page) storage that lasts the run only; a script in a
// private world of the dashboard frame hands the items over and restores them in the next run
// (page_scripts/js/local_storage.js), and these are the values both sides agree on: what the
// script reports, what the saved file holds, and the engine's size limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace mirvolt::core::storage {

/// The items of one origin's localStorage, key to value (UTF-8).
using StorageMap = std::map<std::string, std::string>;

/// The engine's quota, 5 MB per origin, counted as the engine counts it at most: UTF-16 code
/// units of every key and value (the engine counts a Latin-1 string at one byte a character).
inline constexpr std::size_t kQuotaUnits = 5 * 1024 * 1024;
/// A file larger than this holds more than the quota in any spelling (a UTF-16 unit takes at
/// most six bytes in JSON, as an escape), plus room for the names around it.
inline constexpr std::size_t kMaxFileBytes = 6 * kQuotaUnits + 64 * 1024;
/// How often the page-side script looks for changes: with the write that follows at once, the
/// loss window of a crash stays under two seconds.
inline constexpr std::chrono::milliseconds kPollInterval{1000};

/// The UTF-16 code units of a map's keys and values, the measure of the quota.
[[nodiscard]] std::size_t utf16Units(const StorageMap& items);

/// Why a document's script reports its map.
enum class ReportKind {
  Start,   ///< the document has started (after any restore, before the page's own scripts)
  Change,  ///< the map changed since the document last reported
  Lost,    ///< the engine's storage went away under the document (its network process ended)
  Final,   ///< the answer to the shell's last ask before it quits
};

/// One message of the page-side script: {"kind", "document" (an id of the reporting document,
/// new for each document), "items"}.
struct PageReport {
  ReportKind kind = ReportKind::Change;
  std::string document;
  StorageMap items;
};

/// The script's message text as a report; nothing for anything else (not JSON, an unknown kind,
/// a value that is not a string, a map over the quota).
[[nodiscard]] std::optional<PageReport> parsePageReport(std::string_view text);

/// The engine's URL pattern that keeps the storage script to documents of `origin`'s scheme and
/// host ("https://dashboard.test/*"): engines' patterns name no port, so the script itself
/// checks the whole origin too.
[[nodiscard]] std::string storageScriptPattern(std::string_view origin);

/// The saved file's name for an origin: the origin's letters, digits, dots and dashes, every
/// other character an underscore ("https_dashboard.test_48443.json"). The origin is inside the
/// file as well, so two origins that spell the same name never restore each other's items.
[[nodiscard]] std::string snapshotFileName(std::string_view origin);

/// The saved file's text: {"origin": ..., "items": {...}}, ASCII only.
[[nodiscard]] std::string snapshotText(std::string_view origin, const StorageMap& items);

/// The saved file's items, or why the text is not a snapshot of this origin's storage (not
/// JSON, another shape, a value that is not a string, another origin, over the quota).
[[nodiscard]] Result<StorageMap> parseSnapshot(std::string_view text, std::string_view origin);

}  // namespace mirvolt::core::storage
