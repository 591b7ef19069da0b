// What the engine reports about the dashboard frame's document, seen from the UI process
// through the web view's resource-load signals, passed on as it happens; the report is put
// together by core::FrameDocumentReport.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/notices/frame_document.hpp"
#include "core/notices/frame_failure.hpp"

namespace mirvolt::gtk {

/// What happens to the dashboard frame's document of the current host page load, in order:
/// its response, then its end (finished, or failed with the error or the certificate problems).
/// A document the engine stopped before its response reached the UI process is reported as
/// answered at once, then as failed (cancelled) with the headers Mirvolt asked for itself.
struct FrameDocumentEvents {
  std::function<void(const core::FrameResponse&)> response;
  std::function<void()> finished;
  std::function<void(const core::FrameLoadReport&)> failed;
  std::function<void()> answered;
};

/// Starts watching; call once, before the first load. `frameAddress` is the frame's address
/// (the dashboard's root); every handler must be set, and they live as long as the view.
void watchFrameDocument(WebKitWebView* view, std::string frameAddress, FrameDocumentEvents events);

}  // namespace mirvolt::gtk
