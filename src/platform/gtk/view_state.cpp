/*
 * Attaches one record to a web view when it is first asked for and keeps it current from the
 * view's load events. A commit stores the address and what it puts on top before any listener
 * runs, so listeners can read the new state. A finished load runs the lasting listeners, then the
 * one-time ones.
 */
#include "platform/gtk/view_state.hpp"

#include <utility>

namespace mirvolt::gtk {
namespace {

constexpr const char* kViewStateKey = "mirvolt-view-state";

// The listeners are called from copies, so that one may add another while it runs.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<ViewState*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    const char* uri = webkit_web_view_get_uri(view);
    state->committedUri = uri ? uri : "";
    state->onTop = core::onTop(state->committedUri);
    const core::OnTop top = state->onTop;
    const std::vector<CommitListener> listeners = state->commitListeners;
    for (const CommitListener& listener : listeners) listener(view, top);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const std::vector<FinishListener> listeners = state->finishListeners;
    // The list is emptied before any listener runs, so a one-time listener added meanwhile waits
    // for the next finished load.
    const std::vector<FinishListener> once = std::exchange(state->nextFinishListeners, {});
    for (const FinishListener& listener : listeners) listener(view);
    for (const FinishListener& listener : once) listener(view);
  }
}

}  // namespace

DragState::~DragState() {
  // Zero means nothing is pending; a waiting source is removed so that it cannot fire after this
  // record is gone.
  if (pendingLeave) g_source_remove(pendingLeave);
}

ViewState& viewState(WebKitWebView* view) {
  if (auto* state = static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), kViewStateKey)))
    return *state;
  auto* state = new ViewState{};
  g_object_set_data_full(G_OBJECT(view), kViewStateKey, state,
                         [](gpointer p) { delete static_cast<ViewState*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), state);
  return *state;
}

bool hostPageOnTop(WebKitWebView* view) {
  return viewState(view).onTop.document == core::TopDocument::HostPage;
}

void onTopLevelCommit(WebKitWebView* view, CommitListener listener) {
  viewState(view).commitListeners.push_back(std::move(listener));
}

void onTopLevelFinish(WebKitWebView* view, FinishListener listener) {
  viewState(view).finishListeners.push_back(std::move(listener));
}

void onNextTopLevelFinish(WebKitWebView* view, FinishListener listener) {
  viewState(view).nextFinishListeners.push_back(std::move(listener));
}

}  // namespace mirvolt::gtk
