// The notice is GTK's in-app notification box (style class "app-notification"), as wide as the
// web view, above it. Once a notice is on screen its text and where it and its button are in the
// window are traced with g_debug in the "mirvolt" log domain, so a test can find it; so is each
// input its button ignores.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/notice_bar.hpp"

#include <string>
#include <utility>

#include "platform/gtk/event_clock.hpp"
#include "platform/gtk/widget_trace.hpp"

namespace mirvolt::gtk {

NoticeBar::NoticeBar(GtkBox* column) {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box_), "app-notification");
  label_ = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  button_ = gtk_button_new();
  gtk_widget_set_valign(button_, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box_), label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(box_), button_, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(box_, TRUE);
  g_signal_connect(button_, "clicked", G_CALLBACK(onClicked), this);
  // Ahead of the button's own handlers, which would start a click.
  g_signal_connect(button_, "button-press-event", G_CALLBACK(onButtonEvent), this);
  g_signal_connect(button_, "button-release-event", G_CALLBACK(onButtonEvent), this);
  g_signal_connect_after(box_, "draw", G_CALLBACK(onDraw), this);
  gtk_box_pack_start(column, box_, FALSE, FALSE, 0);
  g_object_ref(box_);  // kept until this object goes, whatever happens to the column first
  // The button too: destroying the window destroys the box's children, and this object
  // disconnects from the button when it goes, which may be after that.
  g_object_ref(button_);
}

NoticeBar::~NoticeBar() {
  g_signal_handlers_disconnect_by_data(button_, this);
  g_signal_handlers_disconnect_by_data(box_, this);
  g_object_unref(button_);
  g_object_unref(box_);
}

void NoticeBar::show(const core::Notice& notice, std::function<void()> onAction) {
  onAction_ = std::move(onAction);
  // Plain text: a page chose part of it (a file name), and none of it is markup.
  gtk_label_set_text(GTK_LABEL(label_), notice.text.c_str());
  const std::string_view action = core::noticeActionLabel(notice.action);
  gtk_button_set_label(GTK_BUTTON(button_), std::string(action).c_str());
  gtk_widget_set_visible(button_, !action.empty());
  gtk_widget_show(label_);
  gtk_widget_show(box_);
  // The button's delay runs from when the notice is on screen: a notice shown before the window
  // is (the first load's failure) has no window clock to read yet, and is not seen until then.
  pendingShown_ = notice;
  shown_ = true;
  traced_ = false;
  gtk_widget_queue_draw(box_);
}

void NoticeBar::hide() {
  onAction_ = nullptr;
  if (shown_) g_debug("notice hidden");
  gtk_widget_hide(box_);
  guard_.onHidden();
  pendingShown_.reset();
  shown_ = false;
}

gboolean NoticeBar::onButtonEvent(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* bar = static_cast<NoticeBar*>(self);
  if (event->button.button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto at = static_cast<core::EventTime>(event->button.time);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      if (bar->guard_.takes(core::ButtonInput::Press, at)) return FALSE;
      break;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      if (bar->guard_.takes(core::ButtonInput::RepeatedPress, at)) return FALSE;
      break;
    case GDK_BUTTON_RELEASE:
      // The release always reaches the button, which ends its press with it; whether that
      // click acts is the guard's answer, which onClicked reads.
      bar->releaseTaken_ = bar->guard_.takes(core::ButtonInput::Release, at);
      return FALSE;
    default: return FALSE;
  }
  g_debug("notice button press ignored");
  return TRUE;  // the button never starts a click with it
}

void NoticeBar::onClicked(GtkButton*, gpointer self) {
  auto* bar = static_cast<NoticeBar*>(self);
  // A pointer's click ends in the release the guard was asked about above; any other activation
  // (the keyboard, an assistive tool) is asked here.
  GdkEvent* current = gtk_get_current_event();
  const bool byPointer = current && current->type == GDK_BUTTON_RELEASE;
  if (current) gdk_event_free(current);
  const bool takes = byPointer
                         ? bar->releaseTaken_
                         : bar->guard_.takes(core::ButtonInput::Key, eventClockNow(bar->box_));
  bar->releaseTaken_ = false;
  if (!takes) {
    g_debug("notice button activation ignored");
    return;
  }
  g_debug("notice button clicked");
  // The handler may show another notice or hide this one: run a copy.
  if (auto action = bar->onAction_) action();
}

gboolean NoticeBar::onDraw(GtkWidget*, cairo_t*, gpointer self) {
  auto* bar = static_cast<NoticeBar*>(self);
  if (bar->pendingShown_) {
    bar->guard_.onShown(*bar->pendingShown_, eventClockNow(bar->box_));
    bar->pendingShown_.reset();
  }
  if (bar->shown_ && !bar->traced_) {
    bar->traced_ = true;
    const std::string box = windowRect(bar->box_);
    const bool hasButton = gtk_widget_get_visible(bar->button_);
    const std::string button = hasButton ? windowRect(bar->button_) : std::string("none");
    g_debug("notice on screen at %s, button at %s: %s", box.c_str(), button.c_str(),
            gtk_label_get_text(GTK_LABEL(bar->label_)));
  }
  return FALSE;
}

}  // namespace mirvolt::gtk
