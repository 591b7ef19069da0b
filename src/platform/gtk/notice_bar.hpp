// The window's one notice above its web view: a line of text and at most one button, in a strip
// of its own between the window's bars and the web view, so it covers nothing of the page (the
// page's viewport is shorter while it is shown) and the host page's document stays as it is.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "core/notices/notice.hpp"
#include "core/notices/notice_button.hpp"

namespace mirvolt::gtk {

class NoticeBar {
 public:
  /// Packs the (hidden) notice into `column`, the vertical box that holds the web view, at its
  /// current end; the column owns the widgets.
  explicit NoticeBar(GtkBox* column);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  /// Shows the notice in place of any other; `onAction` runs when its button is clicked, as
  /// core::NoticeButtonGuard lets it. It stays until hidden or replaced (the notice controller
  /// times hideAfter).
  void show(const core::Notice& notice, std::function<void()> onAction);
  void hide();
  [[nodiscard]] bool shown() const { return shown_; }

 private:
  static void onClicked(GtkButton*, gpointer self);
  static gboolean onButtonEvent(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean onDraw(GtkWidget*, cairo_t*, gpointer self);

  GtkWidget* box_;
  GtkWidget* label_;
  GtkWidget* button_;
  std::function<void()> onAction_;
  core::NoticeButtonGuard guard_;
  bool releaseTaken_ = false;  // the guard took the release that ends the current click
  bool shown_ = false;
  std::optional<core::Notice> pendingShown_;  // shown, not yet drawn: the guard waits for it
  bool traced_ = false;  // the shown notice has been traced once it was on screen
};

}  // namespace mirvolt::gtk
