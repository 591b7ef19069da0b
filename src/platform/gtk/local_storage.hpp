// The dashboard's lasting localStorage on GTK: the storage script in its own world in the
// dashboard frame, its message handler, and the saved file (the core's StorageKeeper decides
// what is written and when the script restores).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace mirvolt::gtk {

/// Reads the saved items from `dataFolder` (Mirvolt's data folder) and puts the storage script
/// and its handler into the view's content manager; before the view's first load.
void installLocalStorage(WebKitWebView* view, const std::string& dataFolder);

/// Whether a dashboard document has reported its map in this run (so one can be asked).
bool storageDocumentReported(WebKitWebView* view);

/// Asks the dashboard frame for its last map; `written` is called once it is written (or found
/// unchanged). A view without the storage script never calls it.
void askFinalMap(WebKitWebView* view, std::function<void()> written);

}  // namespace mirvolt::gtk
