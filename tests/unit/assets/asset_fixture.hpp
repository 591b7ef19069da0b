// Small asset tables for tests, compressed with the real brotli encoder, and the page files the
// build wrote to its output folder.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/asset_table.hpp"

namespace mirvolt::test {

inline std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& content, int quality = 5) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
  if (size == 0) size = content.size() + 1024;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                             content.data(), &size, out.data()))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

/// The content of a page file as the build wrote it (dashboard origin substituted).
inline std::vector<std::uint8_t> distFile(std::string_view key) {
  const std::string path = std::string(MIRVOLT_TEST_DIST_DIR) + std::string(key);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// An asset table that owns its entries: add() compresses content, addStored() keeps bytes as
/// they are (for corrupt streams). Node-based storage keeps the spans valid while adding.
class FixtureTable {
 public:
  FixtureTable& add(std::string key, std::string_view content) {
    return addStored(std::move(key), brotli(bytes(content)));
  }
  FixtureTable& addStored(std::string key, std::vector<std::uint8_t> stored) {
    keys_.push_back(std::move(key));
    streams_.push_back(std::move(stored));
    entries_.push_back({keys_.back(), streams_.back()});
    return *this;
  }
  FixtureTable& commonHash(core::CspHash hash) {
    common_.push_back(hash);
    return *this;
  }
  FixtureTable& pageHashes(std::string_view key, std::vector<core::CspHash> hashes) {
    pageLists_.push_back(std::move(hashes));
    pages_.push_back({key, pageLists_.back()});
    return *this;
  }
  [[nodiscard]] core::AssetTable table() const { return {entries_, common_, pages_}; }

 private:
  std::list<std::string> keys_;
  std::list<std::vector<std::uint8_t>> streams_;
  std::vector<core::AssetEntry> entries_;
  std::vector<core::CspHash> common_;
  std::list<std::vector<core::CspHash>> pageLists_;
  std::vector<core::PageHashes> pages_;
};

}  // namespace mirvolt::test
