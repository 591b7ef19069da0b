// The bridge's decisions for one request, in this order: well-formed (request.hpp), carries the
// per-run key, origin classed from the document address the backend reports (never from a page
// field), permission gate, then the outcome the backend carries out. Start reading at dispatch().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bridge/permissions.hpp"

namespace mirvolt::core::bridge {

/// What one web view's bridge decides with.
struct Session {
  std::string_view key;          ///< the per-run key the relay script carries
  const PermissionTable* table;  ///< the context's table; never null
  std::string_view windowLabel;  ///< the window that shows the web view
  std::string_view webviewLabel;
  std::vector<std::string> windowLabels;  ///< every window the shell has
};

/// The session of the web view in the shell's one window, `windowLabel` (which must outlive
/// it): the process's key and the context's permission table.
Session singleWindowSession(const PermissionTable& table, std::string_view windowLabel);

enum class AppTheme { Dark, Light, System };

/// Set the whole application's appearance (System: give it back to the system) and record the
/// theme as the window's current one.
struct SetAppTheme {
  std::string label;
  AppTheme theme;
  friend bool operator==(const SetAppTheme&, const SetAppTheme&) = default;
};
/// Answer with the window's current theme.
struct QueryTheme {
  std::string label;
  friend bool operator==(const QueryTheme&, const QueryTheme&) = default;
};
using Action = std::variant<SetAppTheme, QueryTheme>;

/// No effect at all: malformed, wrong key, or a console line from a document that is not on the
/// app-local origin. The channel still has to be answered; the relay treats it as a failure.
struct Drop {};
/// Write this line (no newline included) to standard output.
struct WriteLine {
  std::string line;
};
/// Send this answer (the JSON text of replyOk/replyError) and do nothing else.
struct Reply {
  std::string json;
};
/// Carry out the granted action, then answer the call with `id`.
struct Perform {
  std::uint64_t id;
  Action action;
};
using Outcome = std::variant<Drop, WriteLine, Reply, Perform>;

/// Decides one request. `documentUrl` is the address of the sending web view's top-level
/// document as the engine reports it.
Outcome dispatch(const Session& session, std::string_view message, std::string_view documentUrl);

/// Decides one request that arrived without a key from a sender the engine itself names: on
/// WKWebView before macOS 11 there is no script world of the bridge's own, so the relay runs in
/// the page's world and carries no key, and the backend instead checks the frame WebKit reports
/// for the message (the top-level document of its web view, its security origin agreeing with
/// its address). The request is then decided as dispatch() decides a keyed one; a request that
/// brings a key field is dropped.
Outcome dispatchFromCheckedSender(const Session& session, std::string_view message,
                                  std::string_view documentUrl);

/// The answer texts the relay hands back to the page: {"id":N,"ok":true,"value":V} resolves
/// the call with V; {"id":N,"ok":false,"error":"text"} rejects it with the plain string.
std::string replyOk(std::uint64_t id, const nlohmann::json& value);
std::string replyError(std::uint64_t id, std::string_view error);

}  // namespace mirvolt::core::bridge
