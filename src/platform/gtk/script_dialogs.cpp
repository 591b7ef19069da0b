// Script dialogs show nothing; core::answerDialog gives the value the page's call returns.
#include "core/web_view/web_policy.hpp"
#include "platform/gtk/policy_installers.hpp"

namespace mirvolt::gtk {
namespace {

gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  core::DialogKind kind = core::DialogKind::Alert;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: kind = core::DialogKind::Alert; break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = core::DialogKind::Confirm; break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = core::DialogKind::Prompt; break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      kind = core::DialogKind::BeforeUnloadConfirm;
      break;
  }
  const core::DialogAnswer answer = core::answerDialog(kind);
  if (!answer.handled) return FALSE;
  if (kind == core::DialogKind::Confirm || kind == core::DialogKind::BeforeUnloadConfirm)
    webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
  // A prompt answered with no text returns null to the page.
  if (kind == core::DialogKind::Prompt && answer.promptText)
    webkit_script_dialog_prompt_set_text(dialog, answer.promptText->c_str());
  return TRUE;
}

}  // namespace

void installScriptDialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
}

}  // namespace mirvolt::gtk
