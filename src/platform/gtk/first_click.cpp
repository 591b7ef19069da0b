#include "platform/gtk/first_click.hpp"

#include <gdk/gdk.h>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#endif

#include "core/web_view/first_click.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {

// Kept in the view's state, whose events it screens.
struct FirstClickState {
  GtkWindow* window;
  int inputOpcode;  ///< the X Input extension's major opcode
  core::first_click::Guard guard;
};

void PartDeleter::operator()(FirstClickState* part) const { delete part; }

#ifdef GDK_WINDOWING_X11
namespace {

using core::first_click::Verdict;

// GDK reads input through X Input 2, whose focus events carry the server time of the focus
// change (the core protocol's carry none). The filter sees each one before GDK acts on it, so
// the window's state is still the one from before the change.
GdkFilterReturn watchFocus(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* state = static_cast<FirstClickState*>(data);
  const auto* event = static_cast<XEvent*>(native);
  if (event->type != GenericEvent) return GDK_FILTER_CONTINUE;
  const XGenericEventCookie& cookie = event->xcookie;
  if (cookie.extension != state->inputOpcode || cookie.evtype != XI_FocusIn || !cookie.data)
    return GDK_FILTER_CONTINUE;
  const auto* focus = static_cast<const XIFocusInEvent*>(cookie.data);
  state->guard.focusArrived(static_cast<core::first_click::ServerTime>(focus->time),
                            gtk_window_is_active(state->window) != FALSE);
  return GDK_FILTER_CONTINUE;
}

void addFocusFilter(GtkWidget* window, gpointer data) {
  gdk_window_add_filter(gtk_widget_get_window(window), watchFocus, data);
}

// Connected before WebKit's own handlers (which run last), so a swallowed event never reaches
// the engine. GTK's double- and triple-press notices follow a press that went through and
// are left to the engine.
gboolean screenButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<FirstClickState*>(data);
  Verdict verdict = Verdict::Pass;
  if (event->type == GDK_BUTTON_PRESS)
    verdict = state->guard.press(event->button, gtk_window_is_active(state->window) != FALSE,
                                 static_cast<core::first_click::ServerTime>(event->time));
  else if (event->type == GDK_BUTTON_RELEASE)
    verdict = state->guard.release(event->button);
  return verdict == Verdict::Swallow ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
}

gboolean screenMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
  const auto* state = static_cast<FirstClickState*>(data);
  return state->guard.motion() == Verdict::Swallow ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
}

}  // namespace

void installFirstClickGuard(GtkWindow* window, WebKitWebView* view, bool acceptFirstMouse) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_X11_DISPLAY(display)) return;
  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &opcode, &firstEvent,
                       &firstError))
    opcode = -1;  // no focus times: the window's state alone decides
  auto& slot = viewState(view).firstClick;
  slot.reset(new FirstClickState{window, opcode, core::first_click::Guard(acceptFirstMouse)});
  FirstClickState* state = slot.get();
  if (gtk_widget_get_realized(GTK_WIDGET(window)))
    addFocusFilter(GTK_WIDGET(window), state);
  else
    g_signal_connect(window, "realize", G_CALLBACK(addFocusFilter), state);
  g_signal_connect(view, "button-press-event", G_CALLBACK(screenButton), state);
  g_signal_connect(view, "button-release-event", G_CALLBACK(screenButton), state);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(screenMotion), state);
}

#else

void installFirstClickGuard(GtkWindow*, WebKitWebView*, bool) {}

#endif

}  // namespace mirvolt::gtk
