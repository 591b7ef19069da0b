#include "platform/gtk/bridge_channel.hpp"

namespace mirvolt::gtk {

void installBridge(WebKitUserContentManager*, WebKitWebView*, const shell::AppContext&) {}

}  // namespace mirvolt::gtk
