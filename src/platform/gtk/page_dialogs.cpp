// Feeds WindowNotices::onDialogOpened and onDialogClosed. The engine keeps a request for as
// long as its dialog can still answer it, so its finalisation is the close that never fails to
// come; the request's own end signals report it sooner where it has them.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/page_dialogs.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

struct OpenDialog {
  GObjectPtr<WebKitWebView> view;  // a reference of its own, which keeps the notices too
  bool closed = false;
};

void close(OpenDialog* dialog) {
  if (dialog->closed) return;
  dialog->closed = true;
  g_debug("a page dialog closed");
  if (WindowNotices* notices = windowNoticesOf(dialog->view.get())) notices->onDialogClosed();
}

// Connected swapped: the dialog comes first, whatever the signal's own arguments.
void onEndSignal(gpointer data) { close(static_cast<OpenDialog*>(data)); }

void onRequestGone(gpointer data, GObject*) {
  auto* dialog = static_cast<OpenDialog*>(data);
  close(dialog);
  delete dialog;
}

gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  watchPageDialog(view, G_OBJECT(request), {});
  return FALSE;  // the engine's own chooser
}

}  // namespace

void watchPageDialog(WebKitWebView* view, GObject* request,
                     std::initializer_list<const char*> endSignals) {
  WindowNotices* notices = windowNoticesOf(view);
  if (!notices) return;
  auto* dialog = new OpenDialog{GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view)))};
  g_debug("a page dialog opened");
  notices->onDialogOpened();
  // Handlers go with the request; the weak reference's notice runs after its last emission.
  for (const char* signal : endSignals)
    g_signal_connect_swapped(request, signal, G_CALLBACK(onEndSignal), dialog);
  g_object_weak_ref(request, onRequestGone, dialog);
}

void installFileChooserWatch(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), nullptr);
}

}  // namespace mirvolt::gtk
