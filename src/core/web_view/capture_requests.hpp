// Camera, microphone and screen capture: who gets which device, and how many capture grants one
// top-level document may hold. Both backends ask one CaptureRequests per web view, so that the
// grant and its limit are the same on WebKitGTK and WKWebView.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/web_view/web_policy.hpp"

namespace mirvolt::core {

/// The devices one capture request asks for; an engine may ask for several at once.
struct CaptureKinds {
  bool camera = false;
  bool microphone = false;
  bool display = false;  ///< the screen or a window (getDisplayMedia)
};

/// What the backend knows about one capture request.
struct CaptureRequest {
  CaptureKinds kinds;
  /// The web view's committed top-level address.
  std::string_view topLevelUri;
  /// The security origin of the frame that asks, when the engine names it (WKWebView does,
  /// WebKitGTK does not).
  std::optional<std::string_view> requestingOrigin = std::nullopt;
};

/// Which kinds a request may have, by decidePermission's rules: camera and microphone as
/// decideMediaCapture says, display capture never. A request for several kinds is granted only
/// when each is; a request that names none is refused.
[[nodiscard]] PermissionAnswer decideCapture(const CaptureRequest& request,
                                             std::string_view dashboardOrigin);

/// The capture grants of one web view's current top-level document. Neither engine tells the
/// shell when a capture it granted has ended, so a grant counts against the document until the
/// document goes (a reload, a navigation, the way home); past kMaxGrantsPerDocument the rest are
/// refused at once, without the decision. A refusal uses up nothing: it opens no device.
/// Engines keep a grant for the rest of the document and do not ask again for the same kind, so
/// a document that behaves asks a handful of times.
class CaptureRequests {
 public:
  static constexpr std::size_t kMaxGrantsPerDocument = 8;

  explicit CaptureRequests(std::string_view dashboardOrigin) : dashboardOrigin_(dashboardOrigin) {}

  /// A new top-level document was committed: the old document's grants are gone with it.
  void documentCommitted() { grants_ = 0; }

  /// Decides one request and counts a grant.
  [[nodiscard]] PermissionAnswer ask(const CaptureRequest& request);

  /// Grants the current document holds.
  [[nodiscard]] std::size_t grants() const { return grants_; }

 private:
  std::string_view dashboardOrigin_;
  std::size_t grants_ = 0;
};

/// A message of the page-side capture guard (page_scripts/js/capture_guard.js), which every
/// document's page world gets before any page script: "start" before a capture call reaches the
/// engine, then "granted TICKET" or "failed TICKET" once the engine has answered it.
struct CaptureCallMessage {
  enum class Kind { Start, Granted, Failed } kind = Kind::Start;
  std::string ticket;  ///< for Granted and Failed
};

/// The guard's message, or nothing for any other text.
[[nodiscard]] std::optional<CaptureCallMessage> parseCaptureCallMessage(std::string_view text);

/// The capture calls page content makes, counted before the engine sees them. Without a device
/// the engine answers a call itself, never asking the shell, and each such call costs the web
/// content process file descriptors it does not give back; so at most kMaxInFlight calls are
/// with the engine at once, and once kMaxFailed calls have failed there (no device, a device in
/// use) the web content process gets no more until it is replaced. A call refused here reaches
/// no engine and costs nothing. Each admitted call gets an unguessable ticket that only the
/// guard sees, so page content cannot end a call on its behalf.
class CaptureCalls {
 public:
  static constexpr std::size_t kMaxInFlight = 4;
  static constexpr std::size_t kMaxFailed = 16;

  /// `newTicket` makes an unguessable ticket, or nothing when it cannot (then nothing is
  /// admitted).
  explicit CaptureCalls(std::function<std::optional<std::string>()> newTicket)
      : newTicket_(std::move(newTicket)) {}

  /// A guard's message; for Start, the ticket when the call may go on (the guard refuses it
  /// otherwise). An end for a ticket that is not in flight does nothing.
  std::optional<std::string> onMessage(const CaptureCallMessage& message);

  /// A new top-level document: calls still in flight in the old one end with it, unanswered, so
  /// that tickets a page took itself (by posting "start") hold nothing beyond its document.
  void documentCommitted() { inFlight_.clear(); }

  /// A new web content process: what the old one used is gone with it.
  void webProcessReplaced();

  [[nodiscard]] std::size_t inFlight() const { return inFlight_.size(); }
  [[nodiscard]] std::size_t failed() const { return failed_; }

 private:
  std::function<std::optional<std::string>()> newTicket_;
  std::set<std::string, std::less<>> inFlight_;
  std::size_t failed_ = 0;
};

}  // namespace mirvolt::core
