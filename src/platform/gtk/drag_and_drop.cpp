// Every drag over the web view is the shell's: the handlers below run before the web view's own
// (the boolean signals stop at the first TRUE, the others are stopped by name), so neither the
// host page nor the dashboard sees dragenter, dragover or drop. core::DragTracker turns the
// signals into the shell's drag events, traced with g_debug, and core::dragOperation
// gives the operation each motion is answered with.
#define G_LOG_DOMAIN "mirvolt"
#include <optional>
#include <string>

#include "core/web_view/web_policy.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"

namespace mirvolt::gtk {
namespace {

// A drop or a new motion means the leave GTK reported just before was no real leave.
void cancelPendingLeave(DragState* state) {
  if (state->pendingLeave) {
    g_source_remove(state->pendingLeave);
    state->pendingLeave = 0;
  }
}

// The shell's report of a drag: one debug line an event.
void post(DragState*, const core::DragEvent& event) {
  g_debug("drag %s at %.0f,%.0f with %zu path(s)", core::dragKindName(event.kind).data(), event.x,
          event.y, event.paths.size());
}

GdkAtom uriListTarget() { return gdk_atom_intern_static_string("text/uri-list"); }

void askForPaths(GtkWidget* widget, GdkDragContext* context, guint time) {
  GList* targets = gdk_drag_context_list_targets(context);
  if (g_list_find(targets, uriListTarget()))
    gtk_drag_get_data(widget, context, uriListTarget(), time);
}

std::optional<core::DragOperation> operationOf(GdkDragAction action) {
  switch (action) {
    case GDK_ACTION_COPY: return core::DragOperation::Copy;
    case GDK_ACTION_MOVE: return core::DragOperation::Move;
    case GDK_ACTION_LINK: return core::DragOperation::Link;
    default: return std::nullopt;
  }
}

core::DragOffer offerOf(GdkDragContext* context) {
  const GdkDragAction actions = gdk_drag_context_get_actions(context);
  return {.copy = (actions & GDK_ACTION_COPY) != 0,
          .move = (actions & GDK_ACTION_MOVE) != 0,
          .link = (actions & GDK_ACTION_LINK) != 0,
          .suggested = operationOf(gdk_drag_context_get_suggested_action(context))};
}

GdkDragAction gdkAction(core::DragOperation operation) {
  switch (operation) {
    case core::DragOperation::Copy: return GDK_ACTION_COPY;
    case core::DragOperation::Move: return GDK_ACTION_MOVE;
    case core::DragOperation::Link: return GDK_ACTION_LINK;
    case core::DragOperation::Refused: break;
  }
  return GdkDragAction{};
}

gboolean onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                      gpointer data) {
  auto* state = static_cast<DragState*>(data);
  cancelPendingLeave(state);
  const bool entering = !state->tracker.inDrag();
  post(state, state->tracker.motion(x, y));
  if (entering) askForPaths(widget, context, time);
  gdk_drag_status(context, gdkAction(core::dragOperation(offerOf(context))), time);
  return TRUE;
}

gboolean emitLeave(gpointer data) {
  auto* state = static_cast<DragState*>(data);
  state->pendingLeave = 0;
  if (auto event = state->tracker.leave()) post(state, *event);
  return G_SOURCE_REMOVE;
}

void onDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!state->pendingLeave) state->pendingLeave = g_idle_add(emitLeave, state);
}

gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                    gpointer data) {
  auto* state = static_cast<DragState*>(data);
  cancelPendingLeave(state);
  state->tracker.drop(x, y);
  GList* targets = gdk_drag_context_list_targets(context);
  if (g_list_find(targets, uriListTarget())) {
    gtk_drag_get_data(widget, context, uriListTarget(), time);
  } else {
    // No file list to wait for: the drop carries no paths.
    if (auto event = state->tracker.dataReceived("")) post(state, *event);
    gtk_drag_finish(context, TRUE, FALSE, time);
  }
  return TRUE;
}

void onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                        GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::string list;
  if (selection && gtk_selection_data_get_length(selection) > 0) {
    const guchar* bytes = gtk_selection_data_get_data(selection);
    list.assign(reinterpret_cast<const char*>(bytes),
                static_cast<std::size_t>(gtk_selection_data_get_length(selection)));
  }
  const bool wasDrop = state->tracker.dropPending();
  if (auto event = state->tracker.dataReceived(list)) post(state, *event);
  if (wasDrop) gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void installDragAndDrop(WebKitWebView* view) {
  DragState* state = &viewState(view).drag;
  g_signal_connect(view, "drag-motion", G_CALLBACK(onDragMotion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onDragLeave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDragDrop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragDataReceived), state);
}

}  // namespace mirvolt::gtk
