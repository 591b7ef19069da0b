// The site bar is a GtkInfoBar-like strip (style class "site-bar"): the site's name, ellipsized
// at its start so that the end of a long host (the part a look-alike cannot copy) stays in view,
// and the button. Once the bar is on screen its text and where it and its button are in the
// window are traced with g_debug in the "mirvolt" log domain, so a test can find them.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/site_bar.hpp"

#include <string>

#include "core/web_view/context_menu.hpp"
#include "core/web_view/site_bar.hpp"
#include "platform/gtk/view_commands.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/widget_trace.hpp"

namespace mirvolt::gtk {

struct SiteBar {
  WebKitWebView* view;  // owns this object
  GtkWidget* box;
  GtkWidget* label;
  GtkWidget* button;
  bool traced = false;  // the shown bar has been traced once it was on screen

  ~SiteBar() {
    g_signal_handlers_disconnect_by_data(box, this);
    g_signal_handlers_disconnect_by_data(button, this);
    g_object_unref(button);
    g_object_unref(box);
  }
};

void PartDeleter::operator()(SiteBar* part) const { delete part; }

namespace {

void update(SiteBar& bar, const std::string& committedUri) {
  const auto shown = core::siteBarFor(committedUri);
  if (!shown) {
    if (gtk_widget_get_visible(bar.box)) g_debug("site bar hidden");
    gtk_widget_hide(bar.box);
    return;
  }
  // Plain text: the page's address chose it.
  gtk_label_set_text(GTK_LABEL(bar.label), shown->site.c_str());
  gtk_widget_show(bar.box);
  bar.traced = false;
  gtk_widget_queue_draw(bar.box);
}

gboolean onDraw(GtkWidget*, cairo_t*, gpointer data) {
  auto* bar = static_cast<SiteBar*>(data);
  if (gtk_widget_get_visible(bar->box) && !bar->traced) {
    bar->traced = true;
    g_debug("site bar on screen at %s, button at %s: %s", windowRect(bar->box).c_str(),
            windowRect(bar->button).c_str(), gtk_label_get_text(GTK_LABEL(bar->label)));
  }
  return FALSE;
}

}  // namespace

GtkWidget* installSiteBar(WebKitWebView* view) {
  auto* bar = new SiteBar{view, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12), nullptr, nullptr};
  g_object_ref_sink(bar->box);  // kept until the bar goes, whatever happens to its parent first
  gtk_style_context_add_class(gtk_widget_get_style_context(bar->box), "site-bar");
  gtk_container_set_border_width(GTK_CONTAINER(bar->box), 6);
  bar->label = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(bar->label), PANGO_ELLIPSIZE_START);
  gtk_label_set_xalign(GTK_LABEL(bar->label), 0);
  gtk_label_set_selectable(GTK_LABEL(bar->label), FALSE);
  const std::string label(core::context_menu::kBackToDashboard);
  bar->button = gtk_button_new_with_label(label.c_str());
  // The keyboard stays in the page; the bar's button is for the pointer, and Alt+Home is the
  // keyboard's way home.
  gtk_widget_set_can_focus(bar->button, FALSE);
  gtk_box_pack_start(GTK_BOX(bar->box), bar->label, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(bar->box), bar->button, FALSE, FALSE, 0);
  // The button too: destroying the window destroys the box's children, and the bar disconnects
  // from the button when it goes, which may be after that.
  g_object_ref(bar->button);
  gtk_widget_show(bar->label);
  gtk_widget_show(bar->button);
  gtk_widget_set_no_show_all(bar->box, TRUE);
  g_signal_connect(bar->button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     performViewCommand(static_cast<SiteBar*>(data)->view,
                                        core::view::ViewCommand::Home);
                   }),
                   bar);
  g_signal_connect_after(bar->box, "draw", G_CALLBACK(onDraw), bar);
  viewState(view).siteBar.reset(bar);
  onTopLevelCommit(view, [bar](WebKitWebView* v, const core::OnTop&) {
    update(*bar, viewState(v).committedUri);
  });
  return bar->box;
}

}  // namespace mirvolt::gtk
