#include "core/bridge/key.hpp"

#include <sys/random.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace mirvolt::core::bridge {

Result<std::string> randomHex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  bool ok = true;
  // getentropy hands out at most 256 bytes per call.
  for (std::size_t off = 0; off < bytes && ok; off += 256) {
    const std::size_t n = std::min<std::size_t>(256, bytes - off);
    ok = getentropy(buf.data() + off, n) == 0;
  }
  if (!ok) {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    ok = urandom.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(bytes))
             .good();
  }
  if (!ok) return Error{"the system random generator is unavailable"};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : buf) {
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out;
}

Result<std::string_view> bridgeKey() {
  static const Result<std::string> key = randomHex(32);
  if (!key) return key.failure();
  return std::string_view(key.value());
}

bool keysEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  // Keep the compiler from turning the loop into an early-exit comparison.
  volatile unsigned char sink = diff;
  return sink == 0;
}

}  // namespace mirvolt::core::bridge
