// The compiled-in icon as a GdkPixbuf.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/context.hpp"

namespace mirvolt::gtk {

/// A new pixbuf that refers to the icon's static pixels (never copied, never freed); nullptr
/// when the pixel data does not match the icon's size.
GdkPixbuf* pixbufFromIcon(const shell::Icon& icon);

}  // namespace mirvolt::gtk
