// What becomes of the dashboard's localStorage reports in one run: which are written to the
// saved file, and when the page-side script restores the saved items. The backend feeds it the
// script's messages and carries out its answers; it decides nothing itself.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "core/storage/local_storage.hpp"

namespace mirvolt::core::storage {

/// What to do after a report.
struct KeeperAnswer {
  /// The file's new text, to write (atomically) in place of the old; nothing when the saved
  /// items stay as they are.
  std::optional<std::string> write;
  /// The page-side script must be put in again, since restoreItems() changed.
  bool scriptChanged = false;
};

class StorageKeeper {
 public:
  /// `saved`: the items the file held at start-up (empty for none, or one set aside).
  StorageKeeper(std::string origin, StorageMap saved);

  /// The items the page-side script restores into a document that starts with empty storage;
  /// nothing once a document has started. The saved items are restored in the run's first
  /// document only: restoring later would bring back what the page removed (a sign-out clears
  /// storage and reloads). The one exception is storage the engine lost (see onReport).
  [[nodiscard]] const std::optional<StorageMap>& restoreItems() const { return restore_; }

  /// A document of the dashboard has reported its map.
  KeeperAnswer onReport(const PageReport& report);

  /// The saved file's text was written (or could not be, and stays as it was); true when the
  /// page-side script must be put in again, as the items it would restore changed.
  bool onWritten(bool written, const std::string& text);

  /// Whether a document has reported in this run: only then is there one to ask for its last
  /// map before quitting.
  [[nodiscard]] bool documentReported() const { return reported_; }

 private:
  bool& hadItems(const std::string& document);

  std::string origin_;
  StorageMap saved_;
  std::optional<StorageMap> restore_;
  std::optional<std::pair<std::string, StorageMap>> writing_;
  bool reported_ = false;
  /// The documents that last reported, each with whether it has seen items since it started
  /// (or since the engine's storage went away under it); a few, as only the dashboard frame's
  /// current document and the one it replaces report at a time.
  std::deque<std::pair<std::string, bool>> documents_;
};

}  // namespace mirvolt::core::storage
