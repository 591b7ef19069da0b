// The notices of the main window on GTK: core::NoticeController decides (the failure notice
// with its retries, the waiting notice, the short notice for a dropped request of the user's
// own, and the web content process's recovery); this object feeds it what the engine reports
// and carries its answers out.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

#include "core/notices/notice_controller.hpp"
#include "platform/gtk/notice_bar.hpp"

namespace mirvolt::gtk {

/// One per main window view: the controller, the notice widget and the GLib sources of the
/// controller's timers. Each method feeds one engine event and runs the answer.
class WindowNotices {
 public:
  WindowNotices(GtkBox* column, WebKitWebView* view);
  ~WindowNotices();
  WindowNotices(const WindowNotices&) = delete;
  WindowNotices& operator=(const WindowNotices&) = delete;

  void onTopDocumentCommitted(bool hostPageOnTop);
  void onFrameResponse(const core::FrameResponse& response);
  void onFrameFinished();
  void onFrameFailed(const core::FrameLoadReport& failure);
  void onFrameAnswered();
  /// The answer is carried out from the main loop once the engine's signal has returned: the
  /// view is still tearing down the old process while it emits.
  void onWebProcessGone(core::WebProcessEnd why);
  void onNetworkAvailable(bool available);
  void onDroppedRequest(const core::DroppedRequest& request);
  /// A dialog of the page's opened or closed (page_dialogs.hpp).
  void onDialogOpened();
  void onDialogClosed();
  void onDownloadNotice(core::Notice notice);

 private:
  struct TimerCall;
  struct PendingEffects;
  static gboolean onTimerFired(gpointer call);
  static gboolean onPendingEffects(gpointer pending);
  static void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);

  void run(const core::NoticeEffects& effects);
  void showStoppedPage();

  WebKitWebView* view_;  // owns this object
  NoticeBar bar_;
  core::NoticeController controller_;
  std::map<core::TimerId, guint> timers_;  // the controller's running timers: their sources
  GNetworkMonitor* monitor_;               // the process's default monitor
  gulong monitorHandler_ = 0;
};

/// Puts the notice into the column above the web view, starts watching the dashboard
/// frame's document, the view's load events and the network; call once, before the first load.
void installWindowNotices(GtkBox* column, WebKitWebView* view);

/// The view's notices; nothing for a view without them (the readiness check's).
[[nodiscard]] WindowNotices* windowNoticesOf(WebKitWebView* view);

/// A request the view dropped; shows its notice when the core says so. Does nothing for a view
/// without notices.
void reportDroppedRequest(WebKitWebView* view, const core::DroppedRequest& request);

}  // namespace mirvolt::gtk
