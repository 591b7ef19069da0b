/*
 * Keeps a snapshot file in step with what the dashboard's storage script reports. At install the
 * file is loaded into a keeper, and a script built from the keeper's restore items is added to the
 * view's content manager. Reports come back as string messages, pass through the keeper, and may
 * cause a write, a new script, or both. All of it shares one StorageState attached to the view, so
 * installLocalStorage has to run before the other two public functions have any effect.
 */
#include "platform/gtk/local_storage.hpp"

#include <iostream>
#include <optional>
#include <utility>

#include "core/dashboard_origin.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "core/page_scripts/protocol.hpp"
#include "core/product.hpp"
#include "core/storage/snapshot_file.hpp"
#include "core/storage/storage_keeper.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {
namespace {

constexpr const char* kStorageStateKey = "mirvolt-local-storage";
const std::string kStorageWorld(core::protocol::kStorageWorld);

struct StorageState {
  StorageState(std::string filePath, core::storage::StorageMap saved)
      : path(std::move(filePath)), keeper(std::string(core::kDashboardOrigin), std::move(saved)) {}

  std::string path;
  core::storage::StorageKeeper keeper;
  WebKitUserContentManager* manager = nullptr;
  UserScriptPtr script;
  std::function<void()> finalWritten;
  // Stays set for the rest of the run, even after a later write succeeds.
  bool writeFailed = false;  ///< a failed write was reported; the next ones are not
};

// Null for a view that installLocalStorage was never called on, so callers check it.
StorageState* stateOf(WebKitWebView* view) {
  return static_cast<StorageState*>(g_object_get_data(G_OBJECT(view), kStorageStateKey));
}

// The storage script as the keeper wants it now, in place of the one before.
void putScript(StorageState& state) {
  // The restore items are part of the script's source, so new items need a new script. Without
  // this removal, later documents would run the old one too.
  if (state.script) webkit_user_content_manager_remove_script(state.manager, state.script.get());
  const std::string source =
      core::scripts::localStorageScript(core::kDashboardOrigin, state.keeper.restoreItems());
  const std::string pattern = core::storage::storageScriptPattern(core::kDashboardOrigin);
  const char* allowed[] = {pattern.c_str(), nullptr};
  state.script.reset(webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kStorageWorld.c_str(), allowed, nullptr));
  webkit_user_content_manager_add_script(state.manager, state.script.get());
}

void handleReport(StorageState& state, const char* text) {
  const auto report = core::storage::parsePageReport(text);
  if (!report) return;
  // The keeper may ask for a write, a new script, or both. The write goes first because its
  // outcome, passed to onWritten, can also call for a new script; one putScript then covers both
  // reasons.
  auto answer = state.keeper.onReport(*report);
  if (answer.write) {
    const auto written = core::storage::writeSnapshot(state.path, *answer.write);
    if (!written && !state.writeFailed) {
      state.writeFailed = true;
      std::cerr << core::product::kProgramName
                << ": the dashboard's local storage could not be saved: " << written.error()
                << "\n";
    }
    if (state.keeper.onWritten(written.ok(), *answer.write)) answer.scriptChanged = true;
  }
  if (answer.scriptChanged) putScript(state);
  // Comes after any write attempt. The slot is emptied before the call, so the callback runs once
  // and may itself store another.
  if (report->kind == core::storage::ReportKind::Final && state.finalWritten)
    std::exchange(state.finalWritten, {})();
}

// The handler is visible in the storage world alone; its reply is only the promise's end.
gboolean onStorageMessage(WebKitUserContentManager*, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer data) {
  if (jsc_value_is_string(message)) {
    const GCharPtr text(jsc_value_to_string(message));
    if (text) handleReport(*static_cast<StorageState*>(data), text.get());
  }
  // A message that is not a string changes nothing but is still answered, or the page's promise
  // would stay pending.
  const GObjectPtr<JSCValue> nothing(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, nothing.get());
  return TRUE;
}

}  // namespace

void installLocalStorage(WebKitWebView* view, const std::string& dataFolder) {
  const std::string path = core::storage::snapshotPath(dataFolder, core::kDashboardOrigin);
  auto* state =
      new StorageState(path, core::storage::loadSnapshot(path, core::kDashboardOrigin, std::cerr));
  state->manager = webkit_web_view_get_user_content_manager(view);
  // The state goes with the view, and its handler with it: the content manager may outlive the
  // view in a window a page opened.
  g_object_set_data_full(G_OBJECT(view), kStorageStateKey, state, [](gpointer p) {
    auto* gone = static_cast<StorageState*>(p);
    g_signal_handlers_disconnect_by_data(gone->manager, gone);
    delete gone;
  });
  const std::string handler(core::protocol::kStorageHandler);
  const std::string signal = "script-message-with-reply-received::" + handler;
  // Connected before the handler is registered, so no message can arrive unheard.
  g_signal_connect(state->manager, signal.c_str(), G_CALLBACK(onStorageMessage), state);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          state->manager, handler.c_str(), kStorageWorld.c_str())) {
    std::cerr << core::product::kProgramName
              << ": the dashboard's local storage lasts this run only: its message "
                 "handler could not be registered\n";
    // The script is not added without its handler, so nothing is restored either.
    return;
  }
  putScript(*state);
}

bool storageDocumentReported(WebKitWebView* view) {
  const StorageState* state = stateOf(view);
  return state && state->keeper.documentReported();
}

void askFinalMap(WebKitWebView* view, std::function<void()> written) {
  StorageState* state = stateOf(view);
  if (!state) return;
  // A second request before the final report replaces the first callback, which then never runs.
  state->finalWritten = std::move(written);
  const std::string script = core::scripts::finalMapScript(core::kDashboardOrigin);
  // No completion callback is passed: the answer arrives as a Final report through handleReport.
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kStorageWorld.c_str(), nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace mirvolt::gtk
