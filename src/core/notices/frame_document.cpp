/*
 * Turns a document's response and end events into at most one report per restart. A response is
 * only held until an end arrives; the end that yields a report sets complete_, which shuts out
 * later events.
 */
#include "core/notices/frame_document.hpp"

namespace mirvolt::core {

void FrameDocumentReport::restart(bool hostPageOnTop) {
  response_.reset();
  complete_ = !hostPageOnTop;
}

void FrameDocumentReport::onResponse(const FrameResponse& response) {
  if (!complete_) response_ = response;
}

std::optional<FrameLoadReport> FrameDocumentReport::onFinished() {
  // An end without a response leaves complete_ unset, so a later end can still report.
  if (complete_ || !response_) return std::nullopt;
  complete_ = true;
  FrameLoadReport report;
  report.status = response_->status;
  report.xFrameOptions = response_->xFrameOptions;
  report.contentSecurityPolicy = response_->contentSecurityPolicy;
  return report;
}

std::optional<FrameLoadReport> FrameDocumentReport::onFailed(const FrameLoadReport& failure) {
  if (complete_) return std::nullopt;
  complete_ = true;
  FrameLoadReport report = failure;
  // A refused handshake had no response to add.
  if (report.status == 0 && report.tlsProblems == 0 && response_) {
    // A cancelled load gets its headers here, which diagnoseFrameLoad needs to tell a framing
    // refusal from a plain stop.
    report.status = response_->status;
    report.xFrameOptions = response_->xFrameOptions;
    report.contentSecurityPolicy = response_->contentSecurityPolicy;
  }
  if (!report.networkError && report.tlsProblems == 0 && report.status == 0)
    report.networkError = NetworkError::Other;
  return report;
}

}  // namespace mirvolt::core
