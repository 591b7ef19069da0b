// Data generated from the source tree when the program is built (see cmake/MirvoltGenerated.cmake):
// the page files of web/, compressed, and the window icon's pixels.
#pragma once

#include "core/assets/asset_table.hpp"
#include "core/program/context.hpp"

namespace mirvolt::app::generated {

/// The asset table over the compressed page files, in table order.
core::AssetTable assetTable();

/// icons/32x32.png as 32 by 32 RGBA pixels.
core::Icon windowIcon();

}  // namespace mirvolt::app::generated
