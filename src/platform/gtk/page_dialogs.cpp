// Feeds WindowNotices::onDialogOpened and onDialogClosed. The engine keeps a request for as
// long as its dialog can still answer it, so its finalisation is the close that never fails to
// come; but the engine's sign-in dialog, a child widget of the view, goes as soon as the user
// answers it, while the request (and its end signals) lasts until the answer's load has its
// response. So a dialog shown in the view closes at the first of: a child leaving the view,
// one of the request's end signals, the request's finalisation.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/page_dialogs.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

struct OpenDialog {
  GObjectPtr<WebKitWebView> view;  // a reference of its own, which keeps the notices too
  gulong childLeft = 0;            // the view's "remove" handler, while it is connected
  bool closed = false;
};

void close(OpenDialog* dialog) {
  if (dialog->childLeft) {
    g_signal_handler_disconnect(dialog->view.get(), dialog->childLeft);
    dialog->childLeft = 0;
  }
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
  watchPageDialog(view, G_OBJECT(request), DialogPlace::OwnWindow, {});
  return FALSE;  // the engine's own chooser
}

}  // namespace

void watchPageDialog(WebKitWebView* view, GObject* request, DialogPlace place,
                     std::initializer_list<const char*> endSignals) {
  WindowNotices* notices = windowNoticesOf(view);
  if (!notices) return;
  auto* dialog = new OpenDialog{GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view)))};
  g_debug("a page dialog opened");
  notices->onDialogOpened();
  if (place == DialogPlace::InView)
    dialog->childLeft = g_signal_connect_swapped(view, "remove", G_CALLBACK(onEndSignal), dialog);
  // Handlers go with the request; the weak reference's notice runs after its last emission.
  for (const char* signal : endSignals)
    g_signal_connect_swapped(request, signal, G_CALLBACK(onEndSignal), dialog);
  g_object_weak_ref(request, onRequestGone, dialog);
}

void installFileChooserWatch(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), nullptr);
}

}  // namespace mirvolt::gtk
