/*
 * Wraps an icon's RGBA pixels in a GdkPixbuf whose rows are tightly packed: 32 pixels wide gives
 * 128-byte rows.
 */
#include "platform/gtk/icon.hpp"

namespace mirvolt::gtk {

GObjectPtr<GdkPixbuf> pixbufFromIcon(const core::Icon& icon) {
  if (!icon.pixelsFitSize()) return nullptr;
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
}

}  // namespace mirvolt::gtk
