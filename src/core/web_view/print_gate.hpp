// When page content may open the print dialog (window.print()): only just after the user's own
// input reached the page (a click whose handler prints, a key such as a page's own Ctrl+P),
// once for each input, and never while a print dialog is open. A script that prints by itself,
// or in a loop, opens nothing.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "core/web_view/first_click.hpp"

namespace mirvolt::core {

/// One input event of the user's that reached the page.
struct UserInput {
  /// A key pressed, a mouse button pressed or released.
  enum class Kind { Key, ButtonDown, ButtonUp };
  Kind kind = Kind::ButtonDown;
  bool modifierKey = false;  ///< for a key press: a modifier (Shift, Control, Alt...) alone
  bool escapeKey = false;    ///< for a key press: Escape
  /// The event's time on the display server's clock. The engine hands a key the page left
  /// alone back to the window, so one input can be reported twice, with the same time.
  first_click::ServerTime stamp = 0;
};

/// How long after the user's input a print request still counts as that input's: a click or
/// key handler prints at once, and a page that waits longer is acting on its own.
inline constexpr std::chrono::milliseconds kPrintAfterInput{1000};

enum class PrintAnswer {
  ShowDialog,   ///< show the print dialog, then call PrintGate::dialogClosed
  NoUserInput,  ///< show nothing: no fresh input of the user's, or its dialog was shown already
  DialogOpen,   ///< show nothing: a print dialog is open
};

/// One web view's print requests against the user's input.
class PrintGate {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  explicit PrintGate(Now now = Clock::now) : now_(std::move(now)) {}

  /// The user's input reached the page. A mouse button pressed or released counts, and a key
  /// pressed that is neither a modifier alone nor Escape (which dismisses rather than asks).
  /// Input while the dialog is open is the dialog's, and an event no later than the one a
  /// dialog was shown for is that same input again.
  void input(const UserInput& input);
  /// The page asked to print. A dialog uses up the input that allowed it, so one click opens
  /// at most one dialog, however often the page asks.
  [[nodiscard]] PrintAnswer requestPrint();
  /// The print dialog has gone.
  void dialogClosed() { dialogOpen_ = false; }

 private:
  Now now_;
  std::optional<Clock::time_point> inputAt_;  ///< the last input that lets the page print
  first_click::ServerTime inputStamp_ = 0;
  std::optional<first_click::ServerTime> usedStamp_;  ///< the input the last dialog was for
  bool dialogOpen_ = false;
};

}  // namespace mirvolt::core
