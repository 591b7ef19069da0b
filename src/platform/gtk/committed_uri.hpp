// The address of the document a web view last committed: the top-level document that can be
// running. The web view's "uri" property moves to a new address as soon as a navigation starts,
// while the old document still runs, so decisions about who is asking (the bridge's origin,
// camera and microphone grants) use this instead.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace mirvolt::gtk {

/// Starts tracking the committed address of the view; call once, before the first load.
void trackCommittedUri(WebKitWebView* view);

/// The committed top-level address, "" before the first commit.
const std::string& committedUri(WebKitWebView* view);

}  // namespace mirvolt::gtk
