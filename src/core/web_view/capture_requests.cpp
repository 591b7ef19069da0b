/*
 * Decides capture requests and limits them at two points. One part answers requests the engine
 * passes on, using the shared permission rules and a count of grants per document. The other
 * tracks calls by ticket before the engine gets them: a start message adds a ticket, and a granted
 * or failed message removes it. The owner has to report new documents and replaced web processes,
 * since those reset the counts.
 */
#include "core/web_view/capture_requests.hpp"

#include <initializer_list>
#include <utility>

namespace mirvolt::core {

PermissionAnswer decideCapture(const CaptureRequest& request, std::string_view dashboardOrigin) {
  const CaptureKinds& kinds = request.kinds;
  if (!kinds.camera && !kinds.microphone && !kinds.display) return PermissionAnswer::Deny;
  // Each kind by the rule every permission request follows; the answer is the strictest.
  const auto answerFor = [&](PermissionKind kind) {
    return decidePermission({kind, request.topLevelUri, request.requestingOrigin}, dashboardOrigin);
  };
  if (kinds.display && answerFor(PermissionKind::DisplayCapture) != PermissionAnswer::Allow)
    return PermissionAnswer::Deny;
  // Camera and microphone share one permission kind, so asking for both takes one decision.
  if ((kinds.camera || kinds.microphone) &&
      answerFor(PermissionKind::MediaCapture) != PermissionAnswer::Allow)
    return PermissionAnswer::Deny;
  return PermissionAnswer::Allow;
}

PermissionAnswer CaptureRequests::ask(const CaptureRequest& request) {
  // Refused before anything else is asked: a flood of requests past the limit costs one
  // comparison each.
  if (grants_ >= kMaxGrantsPerDocument) return PermissionAnswer::Deny;
  const PermissionAnswer answer = decideCapture(request, dashboardOrigin_);
  if (answer == PermissionAnswer::Allow) ++grants_;
  return answer;
}

std::optional<CaptureCallMessage> parseCaptureCallMessage(std::string_view text) {
  using Kind = CaptureCallMessage::Kind;
  if (text == "start") return CaptureCallMessage{Kind::Start, {}};
  for (const auto& [prefix, kind] :
       {std::pair<std::string_view, Kind>{"granted ", Kind::Granted}, {"failed ", Kind::Failed}}) {
    // The size must exceed the prefix, so "granted " without a ticket is no message.
    if (text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix)
      return CaptureCallMessage{kind, std::string(text.substr(prefix.size()))};
  }
  return std::nullopt;
}

std::optional<std::string> CaptureCalls::onMessage(const CaptureCallMessage& message) {
  using Kind = CaptureCallMessage::Kind;
  if (message.kind != Kind::Start) {
    const auto it = inFlight_.find(message.ticket);
    // An unknown ticket leaves before the failure count, so made-up or repeated "failed" messages
    // can't raise it.
    if (it == inFlight_.end()) return std::nullopt;
    inFlight_.erase(it);
    if (message.kind == Kind::Failed) ++failed_;
    return std::nullopt;
  }
  // Checked before a ticket is made. Calls already in flight may still fail, so failed_ can pass
  // the limit: 15 failures with 4 in flight can end at 19.
  if (inFlight_.size() >= kMaxInFlight || failed_ >= kMaxFailed) return std::nullopt;
  std::optional<std::string> ticket = newTicket_();
  // A ticket equal to one in flight is refused too, as one end message would otherwise stand for
  // two calls.
  if (!ticket || ticket->empty() || !inFlight_.insert(*ticket).second) return std::nullopt;
  return ticket;
}

// Failures are cleared here and not in documentCommitted, so loading a new page in the same
// process doesn't win back its allowance.
void CaptureCalls::webProcessReplaced() {
  inFlight_.clear();
  failed_ = 0;
}

}  // namespace mirvolt::core
