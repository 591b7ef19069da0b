// The compiled-in page files: each entry one brotli stream keyed by its path below the web root.
// The table only refers to static data generated at build time; it never copies an entry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mirvolt::core {

enum class CspHashKind { Script, Style };

/// A content-security-policy hash source, e.g. {Script, "'sha256-...'"}.
struct CspHash {
  CspHashKind kind;
  std::string_view source;
  friend bool operator==(const CspHash&, const CspHash&) = default;
};

struct AssetEntry {
  std::string_view key;  ///< "/index.html": compared whole, byte for byte
  std::span<const std::uint8_t> brotli;
};

struct PageHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, std::span<const CspHash> commonHashes,
             std::span<const PageHashes> perPageHashes)
      : entries_(entries), common_(commonHashes), per_page_(perPageHashes) {}

  /// The file's content, decompressed afresh into a buffer the caller owns; nothing when the key
  /// is absent or its stored stream does not decode.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

  /// The hash sources for an HTML page: the common list, then the page's own, if any.
  [[nodiscard]] std::vector<CspHash> pageHashes(std::string_view key) const;

  [[nodiscard]] std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const CspHash> common_;
  std::span<const PageHashes> per_page_;
};

}  // namespace mirvolt::core
