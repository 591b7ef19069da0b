#include "platform/gtk/app_scheme.hpp"

namespace mirvolt::gtk {

void installAppScheme(WebKitWebContext*, const shell::AppContext&) {}

}  // namespace mirvolt::gtk
