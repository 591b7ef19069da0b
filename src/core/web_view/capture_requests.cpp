#include "core/web_view/capture_requests.hpp"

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

}  // namespace mirvolt::core
