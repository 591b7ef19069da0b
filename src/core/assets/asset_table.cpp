#include "core/assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace mirvolt::core {
namespace {

// The most a lookup decodes. The program's page files are a few kilobytes; the limit only stops
// a damaged stream that expands without end from taking the process's memory with it.
constexpr std::size_t kMaxDecodedSize = std::size_t{64} << 20;

// Decodes one complete brotli stream straight into the buffer that is returned (no staging
// copy); a truncated or corrupt stream, bytes after its end, or more than kMaxDecodedSize
// bytes of output yield nothing.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  // Text compresses to about a quarter; start there and double as needed.
  std::vector<std::uint8_t> out(std::clamp<std::size_t>(stored.size() * 4, 4096, kMaxDecodedSize));
  std::size_t produced = 0;
  std::size_t availableIn = stored.size();
  const std::uint8_t* nextIn = stored.data();
  for (;;) {
    std::size_t availableOut = out.size() - produced;
    std::uint8_t* nextOut = out.data() + produced;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &availableIn, &nextIn,
                                                                &availableOut, &nextOut, nullptr);
    produced = static_cast<std::size_t>(nextOut - out.data());
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      if (availableIn != 0) return std::nullopt;  // bytes after the stream's end
      out.resize(produced);
      return out;
    }
    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;  // corrupt or truncated
    if (out.size() >= kMaxDecodedSize) return std::nullopt;
    out.resize(std::min(out.size() * 2, kMaxDecodedSize));
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view key) const {
  for (const AssetEntry& entry : entries_)
    if (entry.key == key) return decode(entry.brotli);
  return std::nullopt;
}

std::vector<CspHash> AssetTable::pageHashes(std::string_view key) const {
  std::vector<CspHash> out(common_.begin(), common_.end());
  for (const PageHashes& page : per_page_)
    if (page.key == key) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  return out;
}

}  // namespace mirvolt::core
