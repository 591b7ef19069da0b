#include "platform/gtk/web_policies.hpp"

namespace mirvolt::gtk {

void installWebPolicies(WebKitWebView*, const shell::AppContext&) {}

}  // namespace mirvolt::gtk
