/*
 * Carries one download from the engine's request for a destination to its last notice.
 * saveWithDialog hangs a Saving on the download and connects four signal handlers that find it
 * there. The destination request opens the dialog and returns at once; the dialog's response then
 * either sets a destination and creates the progress, or cancels. From then on the data, failure
 * and finish handlers turn engine signals into notices through that progress, and stay silent
 * while there is none.
 */
#include "platform/gtk/download_saving.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "core/web_view/downloads.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

// Raised just before a dialog is shown and lowered at its response, so the two must stay paired or
// saveDialogOpen would give a wrong answer from then on.
int dialogsOpen = 0;

// One download being saved, kept on the download: the view whose notices follow it, and its
// progress once it has a destination.
struct Saving {
  // Weak, so a download doesn't keep a closed view alive. GObject records the address of a
  // GWeakRef, hence no copying, and the destructor has to clear it before the memory goes.
  GWeakRef view{};
  std::optional<core::SaveProgress> progress;
  bool failed = false;

  Saving() = default;
  Saving(const Saving&) = delete;
  Saving& operator=(const Saving&) = delete;
  ~Saving() { g_weak_ref_clear(&view); }
};

constexpr const char* kSavingKey = "mirvolt-saving";

// Valid only after saveWithDialog has attached the data; there is no null check.
Saving& savingOf(WebKitDownload* download) {
  return *static_cast<Saving*>(g_object_get_data(G_OBJECT(download), kSavingKey));
}

// The weak reference yields a strong one, or null once the view is gone, in which case the notice
// is dropped. The strong one is released at the end.
void notify(Saving& saving, std::optional<core::Notice> notice) {
  if (!notice) return;
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&saving.view));
  if (!view) return;
  if (WindowNotices* notices = windowNoticesOf(view)) notices->onDownloadNotice(std::move(*notice));
  g_object_unref(view);
}

void onReceivedData(WebKitDownload* download, guint64, gpointer) {
  Saving& saving = savingOf(download);
  if (!saving.progress) return;
  WebKitURIResponse* response = webkit_download_get_response(download);
  // A total of 0 stands for a length that isn't known.
  const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
  notify(saving,
         saving.progress->received(webkit_download_get_received_data_length(download), total));
}

void onFailed(WebKitDownload* download, GError* error, gpointer) {
  Saving& saving = savingOf(download);
  // Set even without progress: WebKit emits "finished" after "failed" too, and onFinished reads
  // this flag so as not to report success.
  saving.failed = true;
  if (!saving.progress) return;
  notify(saving, saving.progress->failed(g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                         WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)));
}

void onFinished(WebKitDownload* download, gpointer) {
  Saving& saving = savingOf(download);
  if (saving.failed || !saving.progress) return;
  notify(saving, saving.progress->finished());
}

// "/home/u/a.zip" gives "a.zip"; without a slash, npos + 1 wraps to 0 and the whole string is
// returned.
std::string lastPathSegment(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  --dialogsOpen;
  std::optional<core::SaveTarget> target;
  if (response == GTK_RESPONSE_ACCEPT) {
    const GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (chosen)
      target = core::saveTarget(chosen.get(), g_file_test(chosen.get(), G_FILE_TEST_EXISTS));
  }
  // A dismissed dialog, or an accepted one with no local filename, leaves no target and cancels
  // the download. Progress is created before the destination is set, so later signals find it.
  if (target) {
    const GCharPtr uri(g_filename_to_uri(target->path.c_str(), nullptr, nullptr));
    savingOf(download).progress.emplace(lastPathSegment(target->path), target->path);
    webkit_download_set_allow_overwrite(download, target->replace);
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
  // Drops the reference taken when the response handler was connected.
  g_object_unref(download);
}

GtkWindow* windowOf(WebKitWebView* view) {
  // For a widget outside any window, GTK returns its topmost ancestor, which needn't be a window.
  GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The dialog's answer comes later: the engine holds the download until it has a destination or
// is cancelled.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  const std::string name = core::saveName(suggested ? suggested : "", uri ? uri : "");
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string folder = core::saveFolder(downloads ? downloads : "", g_get_home_dir());

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Save Download", windowOf(view), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), g_object_ref(download));
  ++dialogsOpen;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

}  // namespace

bool saveDialogOpen() { return dialogsOpen > 0; }

void saveWithDialog(WebKitDownload* download) {
  auto* saving = new Saving{};
  g_weak_ref_init(&saving->view, webkit_download_get_web_view(download));
  // Attached before the handlers are connected, since each looks it up; freed along with the
  // download.
  g_object_set_data_full(G_OBJECT(download), kSavingKey, saving,
                         [](gpointer p) { delete static_cast<Saving*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(onReceivedData), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), nullptr);
}

}  // namespace mirvolt::gtk
