// The notice is GTK's in-app notification box (style class "app-notification"), centred at the
// top of the web view. Once a notice is on screen its text and where it and its button are in
// the window are traced with g_debug in the "mirvolt" log domain, so a test can find it.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/notice_bar.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace mirvolt::gtk {
namespace {

// The widget's rectangle in its toplevel window's coordinates, as "x,y wxh".
std::string windowRect(GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return std::to_string(x) + "," + std::to_string(y) + " " +
         std::to_string(gtk_widget_get_allocated_width(widget)) + "x" +
         std::to_string(gtk_widget_get_allocated_height(widget));
}

}  // namespace

NoticeBar::NoticeBar(GtkOverlay* overlay) : overlay_(overlay) {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box_), "app-notification");
  gtk_widget_set_halign(box_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box_, GTK_ALIGN_START);
  label_ = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label_), 80);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  button_ = gtk_button_new();
  gtk_widget_set_valign(button_, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box_), label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(box_), button_, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(box_, TRUE);
  g_signal_connect(button_, "clicked", G_CALLBACK(onClicked), this);
  g_signal_connect_after(box_, "draw", G_CALLBACK(onDraw), this);
  gtk_overlay_add_overlay(overlay, box_);
  g_object_ref(box_);  // kept until this object goes, whatever happens to the overlay first
  g_object_add_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);
}

NoticeBar::~NoticeBar() {
  g_signal_handlers_disconnect_by_data(button_, this);
  g_signal_handlers_disconnect_by_data(box_, this);
  if (overlay_) {
    g_signal_handlers_disconnect_by_data(overlay_, this);
    g_object_remove_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
  }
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
  shown_ = true;
  traced_ = false;
  gtk_widget_queue_draw(box_);
}

void NoticeBar::hide() {
  onAction_ = nullptr;
  if (shown_) g_debug("notice hidden");
  gtk_widget_hide(box_);
  shown_ = false;
}

void NoticeBar::onClicked(GtkButton*, gpointer self) {
  auto* bar = static_cast<NoticeBar*>(self);
  // The handler may show another notice or hide this one: run a copy.
  if (auto action = bar->onAction_) action();
}

gboolean NoticeBar::onDraw(GtkWidget*, cairo_t*, gpointer self) {
  auto* bar = static_cast<NoticeBar*>(self);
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

// The overlay's own placement gives a wrapping label the height it needs at its narrowest, so
// a one-line notice would sit in a box several lines tall. Placed here instead: as wide as its
// text wants, within the web view, and as tall as that width needs, centred at the top.
gboolean NoticeBar::onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                    gpointer self) {
  if (child != static_cast<NoticeBar*>(self)->box_) return FALSE;
  const int available = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
  int minWidth = 0, naturalWidth = 0;
  gtk_widget_get_preferred_width(child, &minWidth, &naturalWidth);
  const int width = std::max(minWidth, std::min(naturalWidth, available));
  int minHeight = 0, naturalHeight = 0;
  gtk_widget_get_preferred_height_for_width(child, width, &minHeight, &naturalHeight);
  allocation->x = std::max(0, (available - width) / 2);
  allocation->y = 0;
  allocation->width = width;
  allocation->height = std::max(minHeight, naturalHeight);
  return TRUE;
}

}  // namespace mirvolt::gtk
