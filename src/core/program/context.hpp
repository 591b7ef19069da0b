// The application context: the immutable record the program hands to the shell at start-up.
// It is built once on the context-building thread and moved to the main thread whole, so it
// holds nothing tied to the thread that built it (no GLib or GTK object, only data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/asset_table.hpp"
#include "core/program/config.hpp"
#include "core/program/semver.hpp"

namespace mirvolt::core {

/// Raw 8-bit RGBA pixels, row by row, referring to static data.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;

  /// Whether the pixels fill the stated size exactly (width × height × 4 bytes, with a width):
  /// a backend hands the toolkit an image only then.
  [[nodiscard]] constexpr bool pixelsFitSize() const {
    return width != 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
  }
};

struct PackageFacts {
  std::string name;  ///< the record's product name, as the About panel names the package
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view packageName;
};

struct AppContext {
  Config config;
  AssetTable assets;
  Icon defaultWindowIcon;
  std::optional<Icon> appIcon;
  PackageFacts package;
  std::vector<std::string_view> globalApiScripts;

  /// The main window's record: the first window of the configuration.
  [[nodiscard]] const WindowConfig& mainWindow() const { return config.app.windows.front(); }
};

}  // namespace mirvolt::core
