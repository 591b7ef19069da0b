#include "core/storage/quit_handshake.hpp"

namespace mirvolt::core::storage {

// A second quit while the frame is asked changes nothing: the wait is short and bounded.
QuitStep QuitHandshake::quitRequested(bool frameCanAnswer) {
  if (state_ != State::Running) return QuitStep::None;
  state_ = frameCanAnswer ? State::Asking : State::Quitting;
  return frameCanAnswer ? QuitStep::HideAndAsk : QuitStep::Quit;
}

QuitStep QuitHandshake::finalMapWritten() {
  if (state_ != State::Asking) return QuitStep::None;
  state_ = State::Quitting;
  return QuitStep::Quit;
}

QuitStep QuitHandshake::timedOut() { return finalMapWritten(); }

}  // namespace mirvolt::core::storage
