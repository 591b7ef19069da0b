/*
 * Decides whether an ended web process gets the host page reloaded, and builds the page shown once
 * reloading stops. onEnded() keeps the times of recent restarts and a flag for having given up;
 * the caller acts on its answer.
 */
#include "core/notices/recovery.hpp"

#include <utility>

namespace mirvolt::core {

WebProcessRecovery::WebProcessRecovery(Now now) : now_(std::move(now)) {}

RecoveryAction WebProcessRecovery::onEnded(WebProcessEnd why) {
  if (why == WebProcessEnd::TerminatedByShell || gaveUp_) return RecoveryAction::Nothing;
  const Clock::time_point at = now_();
  // A restart leaves the window kWindow after it was made.
  while (!restarts_.empty() && at - restarts_.front() >= kWindow) restarts_.pop_front();
  // With ends at 0, 10 and 20 s, each reloads. A fourth at 30 s finds three restarts and gives up;
  // at 60 s the first would have expired, leaving two, and it would reload.
  if (restarts_.size() >= kMaxRestarts) {
    gaveUp_ = true;
    return RecoveryAction::ShowStopped;
  }
  restarts_.push_back(at);
  return RecoveryAction::ReloadHostPage;
}

std::string stoppedPageHtml() {
  // No script and no outside resource: the page has nothing that could fail in turn.
  std::string html =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"UTF-8\">"
      "<meta name=\"color-scheme\" content=\"light dark\"><title>";
  html += product::kName;
  html +=
      "</title><style>"
      "html,body{height:100%;margin:0}"
      "body{display:flex;align-items:center;justify-content:center;"
      "font:16px system-ui,sans-serif;background:#ffffff;color:#1e1e1e}"
      "@media (prefers-color-scheme: dark){body{background:#1e1e1e;color:#ffffff}}"
      "</style></head><body><p id=\"stopped\">";
  html += kStoppedLine;
  html += "</p></body></html>";
  return html;
}

std::string_view webProcessEndName(WebProcessEnd why) {
  switch (why) {
    case WebProcessEnd::Crashed: return "crashed";
    case WebProcessEnd::ExceededMemoryLimit: return "exceeded its memory limit";
    case WebProcessEnd::TerminatedByShell: return "terminated by the shell";
  }
  // Reached only for a value outside the enumerators.
  return "ended";
}

}  // namespace mirvolt::core
