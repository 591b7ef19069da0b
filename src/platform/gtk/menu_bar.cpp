#include "platform/gtk/menu_bar.hpp"

namespace mirvolt::gtk {

shell::Result<GtkWidget*> buildMenuBar(GtkApplication*, GtkWindow*, WebKitWebView*,
                                       const shell::AppContext&) {
  return gtk_menu_bar_new();
}

}  // namespace mirvolt::gtk
