// Reads the machine's graphics facts for core::decideCompositing and carries its choice into
// the web view's settings.
#pragma once

#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Sets the view's hardware-acceleration policy from the choice made once per run (the first
/// call reads the facts, decides, and writes one debug line with the reason and its cost).
void applyCompositing(WebKitSettings* settings);

}  // namespace mirvolt::gtk
