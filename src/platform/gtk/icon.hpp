// The compiled-in icon as a GdkPixbuf.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/program/context.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {

/// A new pixbuf that refers to the icon's static pixels (never copied, never freed); empty
/// when the pixel data does not match the icon's size.
GObjectPtr<GdkPixbuf> pixbufFromIcon(const core::Icon& icon);

}  // namespace mirvolt::gtk
