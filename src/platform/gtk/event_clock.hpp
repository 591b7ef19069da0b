// The window system's event clock, on which GDK stamps input events.
#pragma once

#include <gtk/gtk.h>

#include "core/notices/notice_button.hpp"

namespace mirvolt::gtk {

/// The event clock's time now, for comparison with the times of input events to `widget`'s
/// window: X's server time (asked of the server, so it is the same clock as the events'), or
/// elsewhere the monotonic clock in milliseconds, which Wayland compositors stamp events with.
core::EventTime eventClockNow(GtkWidget* widget);

}  // namespace mirvolt::gtk
