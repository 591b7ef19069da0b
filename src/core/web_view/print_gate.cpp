/*
 * Lets a page's print request through only after recent user input, and spends that input on the
 * one dialog it opens.
 */
#include "core/web_view/print_gate.hpp"

namespace mirvolt::core {
namespace {

bool letsPagePrint(const UserInput& input) {
  if (input.kind != UserInput::Kind::Key) return true;
  return !input.modifierKey && !input.escapeKey;
}

}  // namespace

void PrintGate::input(const UserInput& input) {
  if (dialogOpen_ || !letsPagePrint(input)) return;
  // Input stamped no later than the spent one is ignored, so the same click reported twice cannot
  // open a second dialog.
  if (usedStamp_ && !first_click::later(input.stamp, *usedStamp_)) return;
  inputAt_ = now_();
  inputStamp_ = input.stamp;
}

PrintAnswer PrintGate::requestPrint() {
  if (dialogOpen_) return PrintAnswer::DialogOpen;
  if (!inputAt_ || now_() - *inputAt_ > kPrintAfterInput) return PrintAnswer::NoUserInput;
  inputAt_.reset();
  usedStamp_ = inputStamp_;
  dialogOpen_ = true;
  return PrintAnswer::ShowDialog;
}

}  // namespace mirvolt::core
