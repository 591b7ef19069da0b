// Downloads the engine starts (a link with a download attribute, a blob, a response it turned
// into one): core::decideDownload cancels them before they have a destination, so nothing is
// written and no dialog is shown, but for the user's own in a build that saves downloads, which
// download_saving.cpp asks the save dialog about.
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/download_saving.hpp"
#include "platform/gtk/policy_installers.hpp"
#include "platform/gtk/view_state.hpp"
#include "platform/gtk/window_notices.hpp"

namespace mirvolt::gtk {
namespace {

gboolean onDecideDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// A download the user's click asked for is cancelled once the engine knows the file's name
// (still before it has a destination), so the notice can name it.
gboolean onDecideDestinationOfUserDownload(WebKitDownload* download, gchar* suggested, gpointer) {
  webkit_download_cancel(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    reportDownload(view, webkit_uri_request_get_uri(request), suggested);
  return TRUE;
}

bool userAskedFor(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return view && viewState(view).userNavigation.askedFor(uri ? uri : "");
}

bool buildSaves(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const core::AppContext* context = view ? viewState(view).context : nullptr;
  return context && context->config.app.downloads;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  switch (core::decideDownload(userAskedFor(download), buildSaves(download), saveDialogOpen())) {
    case core::DownloadAnswer::AskWhereToSave: saveWithDialog(download); break;
    case core::DownloadAnswer::CancelOnceNamed:
      g_signal_connect(download, "decide-destination",
                       G_CALLBACK(onDecideDestinationOfUserDownload), nullptr);
      break;
    case core::DownloadAnswer::Cancel:
      g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
      webkit_download_cancel(download);
      break;
  }
}

}  // namespace

void reportDownload(WebKitWebView* view, const char* uri, const char* suggestedName) {
  core::DroppedRequest dropped;
  dropped.kind = core::DroppedKind::Download;
  dropped.userGesture = true;
  dropped.url = uri ? uri : "";
  dropped.filename = suggestedName ? suggestedName : "";
  reportDroppedRequest(view, dropped);
}

void installDownloadPolicy(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace mirvolt::gtk
