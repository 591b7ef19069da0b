// The size check both backends make before they hand an icon's pixels to the toolkit: a short
// or long pixel buffer would make the toolkit read past it or show garbage.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/program/context.hpp"

namespace mirvolt::core {
namespace {

TEST(Icon, PixelsMustFillTheStatedSizeExactly) {
  static constexpr std::array<std::uint8_t, 2 * 3 * 4 + 1> kPixels{};
  const std::span<const std::uint8_t> all(kPixels);
  const struct {
    const char* name;
    Icon icon;
    bool fits;
  } cases[] = {
      {"2x3 with 24 bytes", {all.first(24), 2, 3}, true},
      {"one byte short", {all.first(23), 2, 3}, false},
      {"one byte over", {all, 2, 3}, false},
      {"no width", {all.first(0), 0, 3}, false},
      {"no pixels for a stated size", {{}, 2, 3}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.icon.pixelsFitSize(), c.fits) << c.name;
}

}  // namespace
}  // namespace mirvolt::core
