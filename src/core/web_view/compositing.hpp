// Whether the web view composites with the GPU or draws on the CPU.
//
// The engine's default composites every page with OpenGL. On a machine with no GPU (a virtual
// machine, a remote desktop, a box without a graphics device) that OpenGL is Mesa's software
// renderer, and a page with moving charts then keeps two or three cores busy compositing what
// the engine's plain CPU drawing does with a fraction of that. So where nothing but software GL
// can be there, the view draws without compositing; where a GPU is there, the engine keeps its
// default. The user can say otherwise with MIRVOLT_HARDWARE_ACCELERATION.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// What the backend reads off the machine, cheaply, before the first view is made.
struct GraphicsFacts {
  /// The kernel driver of each GPU render node (Linux: /dev/dri/renderD*), "" where unknown.
  std::vector<std::string> renderNodeDrivers;
  /// LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER: Mesa forced onto a software renderer.
  std::string libglAlwaysSoftware;
  std::string galliumDriver;
  /// The platform always has a GPU the engine composites with (macOS).
  bool platformHasGpu = false;
};

enum class Compositing {
  EngineDefault,  ///< leave the engine's setting: it composites with the GPU
  Never,          ///< no compositing: the page is drawn on the CPU
  Always,         ///< composite even where only software GL is there
};

struct CompositingChoice {
  Compositing compositing = Compositing::EngineDefault;
  /// Why, for the debug line: "no GPU render node", "MIRVOLT_HARDWARE_ACCELERATION=never", ...
  std::string reason;
  /// Set when the override was not understood: the one line the user sees on standard error.
  std::string warning;
};

/// The environment variable that overrides the choice: "auto" (or unset), "always", "never".
inline constexpr std::string_view kAccelerationVariable = "MIRVOLT_HARDWARE_ACCELERATION";

/// Decides from the override (the variable's value, empty when unset) and the machine's facts.
[[nodiscard]] CompositingChoice decideCompositing(std::string_view override,
                                                  const GraphicsFacts& facts);

/// The choice's name for the debug line: "engine default", "never", "always".
[[nodiscard]] std::string_view compositingName(Compositing compositing);

}  // namespace mirvolt::core
