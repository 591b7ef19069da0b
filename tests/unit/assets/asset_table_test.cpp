// The asset table: the generated table of this build against the page files it was made from,
// and lookups of damaged or unusual streams in small fixture tables.
#include "core/assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/generated.hpp"
#include "asset_fixture.hpp"

namespace mirvolt {
namespace {

using core::CspHash;
using core::CspHashKind;
using test::brotli;
using test::bytes;

constexpr std::string_view kHostPage = "/index.html";
// Both keys are passed to the table and to distFile, so they must match the built file names
// exactly; a build that names the script differently needs this constant changed too.
constexpr std::string_view kScript = "/assets/index-DSoL-_z9.js";

// SHA-256 (FIPS 180-4), written out here so the test does not share the build tool's code path.
std::array<std::uint8_t, 32> sha256(const std::vector<std::uint8_t>& data) {
  static constexpr std::uint32_t k_[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  // The message is padded in a copy, so the caller's bytes stay as they were.
  std::vector<std::uint8_t> m = data;
  // The length is taken before padding and counts bits, so "abc" gives 24.
  const std::uint64_t bits = std::uint64_t{data.size()} * 8;
  // Padding is one 0x80 byte, then zeros up to 56 modulo 64, which leaves eight bytes for the
  // length. "abc" becomes 3 + 1 + 52 + 8 = 64 bytes, a single block.
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  // The length goes in with its most significant byte first, which completes the last block, so
  // the loop below can step by 64 without a remainder.
  for (int i = 7; i >= 0; --i) m.push_back(static_cast<std::uint8_t>(bits >> (i * 8)));
  // n must stay between 1 and 31, since shifting a 32-bit value by 32 is undefined; the calls
  // below use 2 to 25.
  const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (std::size_t block = 0; block < m.size(); block += 64) {
    std::uint32_t w[64];
    // Words are read big-endian. Each byte is widened to 32 unsigned bits before the shift,
    // because a plain byte would promote to signed int and could overflow when shifted by 24.
    for (int i = 0; i < 16; ++i)
      w[i] = (std::uint32_t{m[block + 4 * i]} << 24) | (std::uint32_t{m[block + 4 * i + 1]} << 16) |
             (std::uint32_t{m[block + 4 * i + 2]} << 8) | std::uint32_t{m[block + 4 * i + 3]};
    // The other 48 words are each derived from earlier ones, so they must be filled in ascending
    // order. The sums rely on unsigned wrap-around modulo 2^32.
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The eighth working variable is hh because h already names the running state.
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 =
          hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k_[i] + w[i];
      const std::uint32_t t2 =
          (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order matters: each variable takes its neighbour's old value before that neighbour is
      // overwritten, and e needs d before d becomes c.
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    // Adding to the state instead of replacing it chains the blocks, so the digest depends on each
    // of them.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  std::array<std::uint8_t, 32> out{};
  // The digest is written big-endian: byte 5, for instance, is h[1] >> 16.
  for (int i = 0; i < 32; ++i) out[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

// Encodes a 32-byte digest as 44 characters: ten full groups of three bytes give 40, and the two
// bytes left over give three characters and one '='.
std::string base64(const std::array<std::uint8_t, 32>& in) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // Bytes past the end count as zero bits. In the last group i is 30, so in[31] is read and
    // in[32] is not.
    const std::uint32_t n = (std::uint32_t{in[i]} << 16) |
                            (i + 1 < in.size() ? std::uint32_t{in[i + 1]} << 8 : 0) |
                            (i + 2 < in.size() ? std::uint32_t{in[i + 2]} : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// The hash test further down computes its expected value with these two helpers, so they are
// checked against fixed digests first.
TEST(AssetTableHelpers, Sha256AndBase64MatchKnownVectors) {
  EXPECT_EQ(base64(sha256(bytes("abc"))), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  EXPECT_EQ(base64(sha256(bytes(""))), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  // 56 bytes: the padding spills into a second block.
  EXPECT_EQ(base64(sha256(bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE=");
}

TEST(GeneratedAssetTable, HoldsTheHostPageThenItsScript) {
  const core::AssetTable table = app::generated::assetTable();
  // Stops the test on a wrong count, since the lines below index both entries.
  ASSERT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(table.entries()[0].key, kHostPage);
  EXPECT_EQ(table.entries()[1].key, kScript);
}

TEST(GeneratedAssetTable, LookupDecodesEachEntryToTheBuiltFileExactly) {
  const core::AssetTable table = app::generated::assetTable();
  for (const std::string_view key : {kHostPage, kScript}) {
    SCOPED_TRACE(key);
    const auto content = table.lookup(key);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, test::distFile(key));
  }
  // The host page names its script by the script's key.
  const std::vector<std::uint8_t> page = test::distFile(kHostPage);
  // The search includes the src attribute and both quotes, so a longer path that merely contains
  // the key does not match.
  EXPECT_NE(std::string(page.begin(), page.end()).find("src=\"" + std::string(kScript) + "\""),
            std::string::npos);
}

TEST(GeneratedAssetTable, EachLookupReturnsAFreshBuffer) {
  const core::AssetTable table = app::generated::assetTable();
  auto first = table.lookup(kHostPage);
  ASSERT_TRUE(first && !first->empty());
  // Copied before the first byte is flipped; if lookups shared a buffer, the second result would
  // show the change and differ from this copy.
  const std::vector<std::uint8_t> original = *first;
  (*first)[0] ^= 0xff;
  const auto second = table.lookup(kHostPage);
  ASSERT_TRUE(second.has_value());
  // Both buffers are still alive here, so different addresses mean different storage.
  EXPECT_NE(first->data(), second->data());
  EXPECT_EQ(*second, original);
}

TEST(GeneratedAssetTable, TheOneHashCoversTheScriptAndAppliesToEveryPage) {
  const core::AssetTable table = app::generated::assetTable();
  const std::string expected = "'sha256-" + base64(sha256(test::distFile(kScript))) + "'";
  // The opening quote and "sha256-" take 8 characters, the digest 44 and the closing quote 1.
  ASSERT_EQ(expected.size(), 53u);
  const std::vector<CspHash> one = {{CspHashKind::Script, expected}};
  EXPECT_EQ(table.pageHashes(kHostPage), one);
  // A script key, an unknown page and an empty key get the same list, so the hash does not depend
  // on the key having an entry.
  for (const std::string_view key :
       {kScript, std::string_view("/other.html"), std::string_view("")}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(table.pageHashes(key), one);
  }
}

TEST(AssetTable, KeysAreComparedWholeAndCaseSensitively) {
  test::FixtureTable fixture;
  fixture.add("/index.html", "page");
  const core::AssetTable table = fixture.table();
  EXPECT_TRUE(table.lookup("/index.html").has_value());
  // The explicit length 12 keeps the NUL after the 11 visible characters in the key; without it
  // the string would end there and equal the stored key.
  for (const std::string_view key :
       {std::string_view("/INDEX.html"), std::string_view("/index.htm"),
        std::string_view("index.html"), std::string_view("/index.html/"),
        std::string_view("/index.html\0", 12), std::string_view("")}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    EXPECT_FALSE(table.lookup(key).has_value());
  }
}

TEST(AssetTable, StreamsThatDoNotDecodeCountAsAbsent) {
  const std::vector<std::uint8_t> good = brotli(bytes("<p>hello</p>"));
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x5a;

  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
  };
  // Zero stored bytes are not a valid stream, unlike the compressed form of empty content, which
  // the next test decodes.
  const Case cases[] = {
      {"empty", {}},
      {"bytes after the stream's end", trailing},
      {"truncated", truncated},
      {"not brotli", bytes("plain text, never compressed")},
      {"all ones", std::vector<std::uint8_t>(64, 0xff)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FixtureTable fixture;
    fixture.addStored("/a", c.stored);
    EXPECT_FALSE(fixture.table().lookup("/a").has_value());
  }
  // A flipped byte either breaks the stream or changes the content; it never yields the original.
  test::FixtureTable fixture;
  // The flipped stream stands apart from the table of cases because it has two acceptable results.
  fixture.addStored("/a", flipped);
  const auto decoded = fixture.table().lookup("/a");
  EXPECT_TRUE(!decoded || *decoded != bytes("<p>hello</p>"));
}

TEST(AssetTable, DecodesEmptyAndLargeContentExactly) {
  std::vector<std::uint8_t> large;
  // Compresses far below a quarter, so decoding must grow its buffer several times.
  for (int i = 0; large.size() < 3'000'000; ++i) {
    // Lines are 28 or 29 bytes and repeat after 97, so the content compresses well and ends just
    // past 3,000,000 bytes.
    const std::string line = "line " + std::to_string(i % 97) + " of the repeated page\n";
    large.insert(large.end(), line.begin(), line.end());
  }
  test::FixtureTable fixture;
  fixture.addStored("/empty", brotli({})).addStored("/large", brotli(large, 9));
  const core::AssetTable table = fixture.table();
  const auto empty = table.lookup("/empty");
  // Empty content must come back as a present, empty buffer, distinct from an absent entry.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  const auto decoded = table.lookup("/large");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, large);
}

TEST(AssetTable, AStreamThatExpandsBeyondTheLimitCountsAsAbsent) {
  // 65 MiB of zeros compress to a few hundred bytes: a stored stream must not be able to claim
  // unbounded memory. The limit is 64 MiB of content; a file of exactly that size still decodes.
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  // The first two rows differ by a single byte, which pins the limit as inclusive: 67,108,864
  // bytes decode and 67,108,865 do not.
  const struct {
    std::size_t size;
    bool decodes;
  } cases[] = {{kLimit, true}, {kLimit + 1, false}, {std::size_t{65} << 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::FixtureTable fixture;
    fixture.addStored("/bomb", brotli(std::vector<std::uint8_t>(c.size, 0), 1));
    const auto decoded = fixture.table().lookup("/bomb");
    ASSERT_EQ(decoded.has_value(), c.decodes);
    if (decoded) {
      EXPECT_EQ(decoded->size(), c.size);
    }
  }
}

TEST(AssetTable, PageHashesAreTheCommonListThenThePagesOwn) {
  const CspHash common{CspHashKind::Script, "'sha256-common'"};
  const CspHash own{CspHashKind::Style, "'sha256-own'"};
  test::FixtureTable fixture;
  // The page with its own hash has no stored entry, so the list is found by key alone. The two
  // hashes differ in kind and text, so a swapped order would fail.
  fixture.add("/index.html", "page").commonHash(common).pageHashes("/docs.html", {own});
  const core::AssetTable table = fixture.table();
  EXPECT_EQ(table.pageHashes("/docs.html"), (std::vector<CspHash>{common, own}));
  EXPECT_EQ(table.pageHashes("/index.html"), (std::vector<CspHash>{common}));
  EXPECT_EQ(table.pageHashes("/DOCS.html"), (std::vector<CspHash>{common}));
}

}  // namespace
}  // namespace mirvolt
