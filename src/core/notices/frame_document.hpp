// The report of the dashboard frame's document, gathered from what the engine says about it in
// turn: its response first (status and framing headers), then its end (finished or failed).
// The report is complete only at the end: a response alone does not decide, since the engine
// may still stop a document that refuses to be framed. Both backends and the command-line
// check feed the same events and get the same report.
#pragma once

#include <optional>
#include <string>

#include "core/notices/frame_failure.hpp"

namespace mirvolt::core {

/// The frame document's response: its status and the headers that may refuse framing.
struct FrameResponse {
  int status = 0;
  std::string xFrameOptions;  ///< empty when absent
  std::string contentSecurityPolicy;
};

/// Gathers one report per host page load; only the first end of the document counts.
class FrameDocumentReport {
 public:
  /// A new top-level document: nothing gathered. With `hostPageOnTop` false there is no
  /// dashboard frame, and nothing is reported until the host page is on top again.
  void restart(bool hostPageOnTop);

  /// The document's response arrived; a later one (a redirect's target) replaces it.
  void onResponse(const FrameResponse& response);

  /// The document finished: the report with its response, or nothing when no response came
  /// (no frame document was seen) or the report was already given.
  [[nodiscard]] std::optional<FrameLoadReport> onFinished();

  /// The document failed: `failure` carries the error or the certificate problems, and the
  /// response when the backend read one itself; otherwise the response that arrived is added.
  /// A failure with no network error and no response (an engine decision) still means the
  /// document did not come, and counts as a network failure.
  [[nodiscard]] std::optional<FrameLoadReport> onFailed(const FrameLoadReport& failure);

 private:
  std::optional<FrameResponse> response_;
  bool complete_ = false;
};

}  // namespace mirvolt::core
