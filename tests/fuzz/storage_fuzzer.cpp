// libFuzzer target: one storage script message, and one saved file, from bytes. The first byte
// picks which; the rest is the text. A report that parses goes through the keeper, and what the
// keeper would write must read back as the same items; a saved file that parses must too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/local_storage.hpp"
#include "core/storage/storage_keeper.hpp"

namespace {

namespace storage = mirvolt::core::storage;
constexpr std::string_view kOrigin = "https://dashboard.test:48443";

void roundTrip(const storage::StorageMap& items) {
  const auto back = storage::parseSnapshot(storage::snapshotText(kOrigin, items), kOrigin);
  if (!back || back.value() != items) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    if (const auto items = storage::parseSnapshot(text, kOrigin)) roundTrip(items.value());
    return 0;
  }
  const auto report = storage::parsePageReport(text);
  if (!report) return 0;
  storage::StorageKeeper keeper{std::string(kOrigin), {{"token", "t"}}};
  for (int i = 0; i < 2; ++i) {
    const auto answer = keeper.onReport(*report);
    if (answer.write) {
      const auto written = storage::parseSnapshot(*answer.write, kOrigin);
      if (!written || written.value() != report->items) __builtin_trap();
      keeper.onWritten(true, *answer.write);
    }
  }
  return 0;
}
