// The window's one notice over its web view: a line of text and at most one button, in a
// GtkOverlay above the web view, so the host page's document stays as it is.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/notices/notice.hpp"

namespace mirvolt::gtk {

class NoticeBar {
 public:
  /// Adds the (hidden) notice to the overlay; the overlay owns the widgets.
  explicit NoticeBar(GtkOverlay* overlay);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  /// Shows the notice in place of any other; `onAction` runs when its button is clicked. It
  /// stays until hidden or replaced (the notice controller times hideAfter).
  void show(const core::Notice& notice, std::function<void()> onAction);
  void hide();
  [[nodiscard]] bool shown() const { return shown_; }

 private:
  static void onClicked(GtkButton*, gpointer self);
  static gboolean onDraw(GtkWidget*, cairo_t*, gpointer self);
  static gboolean onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                  gpointer self);

  GtkOverlay* overlay_;  // cleared by GObject when the overlay goes first
  GtkWidget* box_;
  GtkWidget* label_;
  GtkWidget* button_;
  std::function<void()> onAction_;
  bool shown_ = false;
  bool traced_ = false;  // the shown notice has been traced once it was on screen
};

}  // namespace mirvolt::gtk
