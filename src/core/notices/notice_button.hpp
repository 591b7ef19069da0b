// When the notice's button takes input. A page can trigger a notice (a click on a new-window link
// shows "Open in Browser") and place its own target where the button appears, so that the second
// click of a double-click, or a press held from before, lands on the button as it comes. As a
// browser's permission prompt does, the button ignores input for a short while after it came on
// screen, and acts only on a press that began on it after that.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/notices/notice.hpp"

namespace mirvolt::core {

/// How long a new button ignores input once it is on screen.
inline constexpr std::chrono::milliseconds kNoticeButtonDelay{500};

/// A time on the window system's event clock, in milliseconds (X's server time, which wraps
/// around after 2^32 ms). Input and the notice's arrival are measured on the same clock.
using EventTime = std::uint32_t;

/// How the button is pressed or activated.
enum class ButtonInput : std::uint8_t {
  Press,          ///< a pointer button went down on it
  RepeatedPress,  ///< the second or third press of a multiple click, as the window system counts
  Release,        ///< the pointer button came up on it (a pointer activation)
  Key,            ///< the keyboard activated it (Space, Return while it has the focus)
};

/// One per notice widget: fed when a notice is shown or hidden and with each input on its button.
class NoticeButtonGuard {
 public:
  /// A notice is shown at `at`. A new button (none shown before, another action or address)
  /// starts the delay again and forgets any press; the same button under a new text (a countdown)
  /// keeps both, so the user's click is not lost to the notice's own updates.
  void onShown(const Notice& notice, EventTime at);
  void onHidden();

  /// Whether the button takes this input: a press only once the delay has passed since the
  /// button came (never a repeated press), a release only ending a press it took, a key only
  /// once the delay has passed. A taken release or key is the button's activation.
  [[nodiscard]] bool takes(ButtonInput input, EventTime at);

 private:
  bool shown_ = false;
  NoticeAction action_ = NoticeAction::None;
  std::string actionUrl_;
  EventTime since_ = 0;  // when the shown button came
  bool pressTaken_ = false;
};

}  // namespace mirvolt::core
