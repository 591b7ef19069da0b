// The app-local origin (mirvolt://localhost): the custom scheme that serves the asset table.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace mirvolt::gtk {

/// Registers the app-local scheme on the web context, answered from the context's asset table.
/// The context outlives the web context (the shell owns it for the life of the process).
void installAppScheme(WebKitWebContext* webContext, const shell::AppContext& context);

}  // namespace mirvolt::gtk
