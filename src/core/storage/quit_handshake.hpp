// Quitting without losing the dashboard's last changes. Ending the main loop at once runs no
// page event, so a change made in the last second would be lost: the window is hidden first,
// the dashboard frame's script is asked for its last map, and the program quits once that map
// is written or a short wait has passed. The backend feeds the events and carries out the
// steps; it owns the timer.
#pragma once

#include <chrono>

namespace mirvolt::core::storage {

/// How long a quit waits for the frame's last map: a frame that answers does so in a few
/// milliseconds; one that is hung or gone must not hold the quit up.
inline constexpr std::chrono::milliseconds kFinalMapWait{1000};

/// What the backend does next.
enum class QuitStep {
  None,        ///< nothing (a quit is already on its way, or none was asked)
  HideAndAsk,  ///< hide the window, ask the frame for its last map, start the kFinalMapWait timer
  Quit,        ///< end the program now (stop the timer if it runs)
};

class QuitHandshake {
 public:
  /// The user or the system asked to quit (the Quit item or key, closing the window, SIGTERM).
  /// `frameCanAnswer`: the host page is on top and a dashboard document has reported in this
  /// run, so one is there to ask; otherwise there is nothing to wait for.
  QuitStep quitRequested(bool frameCanAnswer);
  /// The frame's last map has arrived and is written.
  QuitStep finalMapWritten();
  /// The wait has passed.
  QuitStep timedOut();

 private:
  enum class State { Running, Asking, Quitting };
  State state_ = State::Running;
};

}  // namespace mirvolt::core::storage
