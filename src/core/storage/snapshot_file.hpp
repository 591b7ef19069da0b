// The saved localStorage file on disk: read once at start-up (a file that is no snapshot of the
// origin is set aside, never deleted), and replaced atomically at each write, readable by the
// user alone. POSIX calls only, shared by both backends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/storage/local_storage.hpp"

namespace mirvolt::core::storage {

/// The saved file for `origin` in `folder` (Mirvolt's data folder, made if missing).
[[nodiscard]] std::string snapshotPath(std::string_view folder, std::string_view origin);

/// The file's items; none if there is no file. A file that is not a snapshot of the origin's
/// storage (corrupt, oversized, another origin's) is renamed beside itself, with one line on
/// `errors`, and the run starts with none.
[[nodiscard]] StorageMap loadSnapshot(const std::string& path, std::string_view origin,
                                      std::ostream& errors);

/// Writes `text` to a new file beside `path` (mode 0600), flushes it to disk and renames it
/// over `path`, so a crash leaves either the old file or the new one.
[[nodiscard]] Result<void> writeSnapshot(const std::string& path, std::string_view text);

}  // namespace mirvolt::core::storage
