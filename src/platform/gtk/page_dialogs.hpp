// The dialogs the engine shows for a page (its sign-in dialog, a file chooser), reported to the
// window's notices as they open and close: while one is open the site waits for the user.
#pragma once

#include <webkit2/webkit2.h>

#include <initializer_list>

namespace mirvolt::gtk {

/// Where the engine shows a dialog: as a child widget of the view, or in a window of its own.
enum class DialogPlace { InView, OwnWindow };

/// The engine is about to show a dialog for `request` (a WebKitAuthenticationRequest, a
/// WebKitFileChooserRequest). Reports it open now and closed once, at the first of: a child
/// widget leaving the view (InView), one of the request's `endSignals`, the engine letting go
/// of the request. Does nothing for a view without notices.
void watchPageDialog(WebKitWebView* view, GObject* request, DialogPlace place,
                     std::initializer_list<const char*> endSignals);

/// Watches the file chooser the engine shows for the view's pages (its default "run-file-
/// chooser": a modal GTK chooser for the window, with several files when the input allows it).
void installFileChooserWatch(WebKitWebView* view);

}  // namespace mirvolt::gtk
