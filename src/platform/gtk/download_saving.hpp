// Saving a download on GTK (builds with MIRVOLT_DOWNLOADS): the system's save dialog
// (GtkFileChooserNative, the portal's where there is one) asks where, with the name and folder
// core/web_view/downloads.hpp proposes and its own question before replacing a file; the
// download's progress and result go to the window's notices (core::SaveProgress).
#pragma once

#include <webkit2/webkit2.h>

namespace mirvolt::gtk {

/// Whether a save dialog is up now: a second download waits for none (core::decideDownload).
[[nodiscard]] bool saveDialogOpen();

/// Asks where to save `download` once the engine names its file, and follows it from there.
/// Call from the web context's "download-started".
void saveWithDialog(WebKitDownload* download);

}  // namespace mirvolt::gtk
