/*
 * Finds brotli-compressed assets by key and collects the CSP hashes that belong to a page. A
 * lookup scans the entries in order and decodes the first match afresh on each call, so the caller
 * owns the returned bytes and nothing is cached here. An unknown key and a stream that fails to
 * decode both come back as nullopt.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <memory>

namespace mirvolt::shell {
namespace {

// Decodes one complete brotli stream; a truncated, corrupt or over-long stream yields nothing.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::uint8_t chunk[16384];
  for (;;) {
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Only the part of chunk before next_out was written in this round, so 40000 decoded bytes
    // take several rounds of at most 16384.
    out.insert(out.end(), chunk, next_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;  // bytes after the stream's end
      return out;
    }
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // error, or input ended before the stream did
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view key) const {
  for (const AssetEntry& entry : entries_)
    if (entry.key == key) return decode(entry.brotli);
  return std::nullopt;
}

// A key with no page entry still gets the common hashes.
std::vector<CspHash> AssetTable::page_hashes(std::string_view key) const {
  std::vector<CspHash> out(common_.begin(), common_.end());
  for (const PageHashes& page : per_page_)
    if (page.key == key) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  return out;
}

}  // namespace mirvolt::shell
