// The bridge's decisions for one request, in this order: well-formed (request.hpp), carries the
// per-run key, then the answer from the document address the backend reports (never from a page
// field): a console line is written only for the app-local document, and every command is
// refused, since Mirvolt grants its pages no capability and registers no command of its own.
// Start reading at dispatch().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace mirvolt::core::bridge {

/// What one web view's bridge decides with.
struct Session {
  std::string_view key;  ///< the per-run key the relay script carries
};

/// No effect at all: malformed, wrong key, or a console line from a document that is not on the
/// app-local origin. The channel still has to be answered; the relay treats it as a failure.
struct Drop {};
/// Write this line (no newline included) to standard output.
struct WriteLine {
  std::string line;
};
/// Send this answer (the JSON text of replyError) and do nothing else.
struct Reply {
  std::string json;
};
using Outcome = std::variant<Drop, WriteLine, Reply>;

/// Decides one request. `documentUrl` is the address of the sending web view's top-level
/// document as the engine reports it.
Outcome dispatch(const Session& session, std::string_view message, std::string_view documentUrl);

/// Decides one request that arrived without a key from a sender the engine itself names: on
/// WKWebView before macOS 11 there is no script world of the bridge's own, so the relay runs in
/// the page's world and carries no key, and the backend instead checks the frame WebKit reports
/// for the message (the top-level document of its web view, its security origin agreeing with
/// its address). The request is then decided as dispatch() decides a keyed one; a request that
/// brings a key field is dropped.
Outcome dispatchFromCheckedSender(std::string_view message, std::string_view documentUrl);

/// The answer text the relay hands back to the page for a refused call:
/// {"id":N,"ok":false,"error":"text"} rejects it with the plain string.
std::string replyError(std::uint64_t id, std::string_view error);

}  // namespace mirvolt::core::bridge
