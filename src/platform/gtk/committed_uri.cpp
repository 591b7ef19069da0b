/*
 * Each tracked view carries its own string as GObject data, rewritten at each commit and freed
 * with the view. Readers get a reference to that string, or to one shared empty string for an
 * untracked view.
 */
#include "platform/gtk/committed_uri.hpp"

namespace mirvolt::gtk {
namespace {

constexpr const char* kKey = "mirvolt-committed-uri";

std::string* slot(WebKitWebView* view) {
  return static_cast<std::string*>(g_object_get_data(G_OBJECT(view), kKey));
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (std::string* committed = slot(view)) *committed = uri ? uri : "";
}

}  // namespace

void trackCommittedUri(WebKitWebView* view) {
  // A repeated call must not replace the string, which would free what earlier references point
  // to.
  if (slot(view)) return;
  g_object_set_data_full(G_OBJECT(view), kKey, new std::string,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
}

const std::string& committedUri(WebKitWebView* view) {
  static const std::string none;
  const std::string* committed = slot(view);
  return committed ? *committed : none;
}

}  // namespace mirvolt::gtk
