/*
 * Chooses whether the view composites, and records why. A valid override settles it at once;
 * otherwise the machine's facts are tested in a fixed order and the first match decides. The
 * choice starts as the engine's default, so the branches that find a GPU set just the reason, and
 * those that find software rendering also switch compositing off.
 */
#include "core/web_view/compositing.hpp"

#include <algorithm>
#include <array>

#include "core/product.hpp"

namespace mirvolt::core {
namespace {

// Mesa's software renderers, as GALLIUM_DRIVER names them.
constexpr std::array<std::string_view, 3> kSoftwareGallium = {"llvmpipe", "softpipe", "swr"};

// Kernel drivers whose render nodes have no GPU behind them: a render node of theirs makes Mesa
// fall back to software GL all the same.
constexpr std::array<std::string_view, 2> kSoftwareRenderNodes = {"vgem", "vkms"};

// Compares whole names exactly, case included.
bool contains(const auto& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Mesa reads LIBGL_ALWAYS_SOFTWARE as a boolean: set and neither "0" nor "false".
bool forcedSoftware(std::string_view value) {
  return !value.empty() && value != "0" && value != "false";
}

}  // namespace

CompositingChoice decideCompositing(std::string_view override, const GraphicsFacts& facts) {
  CompositingChoice choice;
  if (override == "always")
    return {Compositing::Always, std::string(kAccelerationVariable) + "=always", {}};
  if (override == "never")
    return {Compositing::Never, std::string(kAccelerationVariable) + "=never", {}};
  // A value such as "1" sets the warning and then falls through, so the choice is still made from
  // the facts.
  if (!override.empty() && override != "auto")
    choice.warning = std::string(product::kProgramName) + ": " +
                     std::string(kAccelerationVariable) +
                     " must be auto, always or never; deciding by the machine";

  // Comes first, so on such a platform the Mesa variables and the render node list have no say.
  if (facts.platformHasGpu) {
    choice.reason = "the platform composites with its GPU";
  } else if (forcedSoftware(facts.libglAlwaysSoftware)) {
    choice.compositing = Compositing::Never;
    choice.reason = "LIBGL_ALWAYS_SOFTWARE is set";
  } else if (contains(kSoftwareGallium, facts.galliumDriver)) {
    choice.compositing = Compositing::Never;
    choice.reason = "GALLIUM_DRIVER is " + facts.galliumDriver;
  } else if (facts.renderNodeDrivers.empty()) {
    choice.compositing = Compositing::Never;
    // All nodes have to be software ones. {"vgem", "i915"} counts as a GPU, and so does an unknown
    // driver "", which is in neither list, so doubt leaves the engine's default in place.
    choice.reason = "no GPU render node";
  } else if (std::all_of(facts.renderNodeDrivers.begin(), facts.renderNodeDrivers.end(),
                         [](const std::string& d) { return contains(kSoftwareRenderNodes, d); })) {
    choice.compositing = Compositing::Never;
    choice.reason = "only software render nodes (" + facts.renderNodeDrivers.front() + ")";
  } else {
    choice.reason = "a GPU render node";
  }
  return choice;
}

std::string_view compositingName(Compositing compositing) {
  switch (compositing) {
    case Compositing::EngineDefault: return "engine default";
    case Compositing::Never: return "never";
    case Compositing::Always: return "always";
  }
  // Reached by a value outside the enumerators, which a cast could produce; the function still has
  // to return something.
  return "engine default";
}

}  // namespace mirvolt::core
