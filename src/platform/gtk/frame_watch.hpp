// What the engine reports about the dashboard frame's document, seen from the UI process
// through the web view's resource-load signals.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/notices/frame_failure.hpp"

namespace mirvolt::gtk {

/// Called once for the dashboard frame's document of each host page load, when the document
/// has finished (its response in the report) or failed (the error, or the certificate problems).
using FrameReportHandler = std::function<void(const core::FrameLoadReport&)>;

/// Called once the dashboard frame's document of a host page load has its response (its
/// headers, before the body), or has ended without one.
using FrameAnswerHandler = std::function<void()>;

/// Starts watching; call once, before the first load. `frameAddress` is the frame's address
/// (the dashboard's root); the handlers live as long as the view.
void watchFrameDocument(WebKitWebView* view, std::string frameAddress, FrameReportHandler handler,
                        FrameAnswerHandler onAnswer = {});

}  // namespace mirvolt::gtk
