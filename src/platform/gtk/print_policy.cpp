// window.print(): core::PrintGate decides from the user's input that reached the web view. The
// dialog is the engine's own, run here rather than by the engine's default handler, so the
// gate knows when it has gone.
#define G_LOG_DOMAIN "mirvolt"
#include "core/web_view/policy_trace.hpp"
#include "core/web_view/print_gate.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

using core::UserInput;

gboolean onPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  const core::PrintAnswer answer = viewState(view).printing.requestPrint();
  g_debug("%s", core::printTrace(answer, viewState(view).committedUri).c_str());
  // TRUE: the engine shows nothing of its own, and the page's print() returns.
  if (answer != core::PrintAnswer::ShowDialog) return TRUE;
  // The dialog runs until it is closed; the view must outlive it.
  const GObjectPtr<WebKitWebView> held(WEBKIT_WEB_VIEW(g_object_ref(view)));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation,
                                    gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr);
  viewState(view).printing.dialogClosed();
  return TRUE;
}

gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  viewState(WEBKIT_WEB_VIEW(widget))
      .printing.input({.kind = UserInput::Kind::Key,
                       .modifierKey = event->is_modifier != 0,
                       .escapeKey = event->keyval == GDK_KEY_Escape,
                       .stamp = event->time});
  return GDK_EVENT_PROPAGATE;
}

gboolean onButton(GtkWidget* widget, GdkEventButton* event, gpointer) {
  // GTK's double- and triple-press notices repeat a press already reported.
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)
    viewState(WEBKIT_WEB_VIEW(widget))
        .printing.input({.kind = event->type == GDK_BUTTON_PRESS ? UserInput::Kind::ButtonDown
                                                                 : UserInput::Kind::ButtonUp,
                         .stamp = event->time});
  return GDK_EVENT_PROPAGATE;
}

}  // namespace

void installPrintPolicy(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(onPrint), nullptr);
}

void watchInputForPrinting(WebKitWebView* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(onButton), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(onButton), nullptr);
}

}  // namespace mirvolt::gtk
