// Decides how a web view may use hardware acceleration and writes that into its settings. The
// override variable, two graphics driver variables and the kernel drivers behind the render nodes
// go to core::decideCompositing, and its answer is kept for the rest of the run. The log domain
// has to be defined before glib.h is included, or g_debug would use GLib's default domain.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/compositing.hpp"

#include <glib.h>

#include <cstdio>
#include <string>

#include "core/web_view/compositing.hpp"

namespace mirvolt::gtk {
namespace {

std::string envValue(const char* name) {
  const char* value = g_getenv(name);
  return value ? value : "";
}

// The kernel driver behind a render node: the last part of its sysfs driver link.
std::string renderNodeDriver(const char* node) {
  // For renderD128 the link is /sys/class/drm/renderD128/device/driver; a target ending in
  // drivers/i915 gives "i915". An unreadable link gives an empty name, which the caller still adds
  // to its list.
  g_autofree char* link = g_strdup_printf("/sys/class/drm/%s/device/driver", node);
  g_autofree char* target = g_file_read_link(link, nullptr);
  if (!target) return {};
  g_autofree char* name = g_path_get_basename(target);
  return name;
}

core::GraphicsFacts readGraphicsFacts() {
  core::GraphicsFacts facts;
  facts.libglAlwaysSoftware = envValue("LIBGL_ALWAYS_SOFTWARE");
  facts.galliumDriver = envValue("GALLIUM_DRIVER");
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* entry = g_dir_read_name(dir))
      if (g_str_has_prefix(entry, "renderD"))
        facts.renderNodeDrivers.push_back(renderNodeDriver(entry));
    g_dir_close(dir);
  }
  return facts;
}

core::CompositingChoice decideOnce() {
  const gint64 start = g_get_monotonic_time();
  const std::string override = envValue(std::string(core::kAccelerationVariable).c_str());
  core::CompositingChoice choice = core::decideCompositing(override, readGraphicsFacts());
  if (!choice.warning.empty()) std::fprintf(stderr, "%s\n", choice.warning.c_str());
  g_debug("compositing: %s (%s), decided in %" G_GINT64_FORMAT " us",
          core::compositingName(choice.compositing).data(), choice.reason.c_str(),
          g_get_monotonic_time() - start);
  return choice;
}

}  // namespace

void applyCompositing(WebKitSettings* settings) {
  // Initialised by the first call only, so later views get the same choice even if the environment
  // has changed since.
  static const core::CompositingChoice choice = decideOnce();
  switch (choice.compositing) {
    case core::Compositing::EngineDefault: break;
    case core::Compositing::Never:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      break;
    case core::Compositing::Always:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      break;
  }
}

}  // namespace mirvolt::gtk
