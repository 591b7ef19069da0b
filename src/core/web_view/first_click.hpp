// The click that activates an inactive window: with the window record's acceptFirstMouse off,
// it activates the window and is not passed on to the page.
//
// A window manager that focuses on click takes the press first, focuses the window, and only
// then replays the press to it, so by the time the press reaches the web view the window
// already looks active. What tells the activating press apart is the display server's clock:
// the focus change that activated the window carries the server time it happened at, and a
// press stamped no later than that was made while the window was not yet focused.
#pragma once

#include <cstdint>
#include <optional>

namespace mirvolt::core::first_click {

/// Display server time in milliseconds; it wraps after about 49.7 days.
using ServerTime = std::uint32_t;

/// True when `a` comes after `b` on the server's clock, across a wrap of the counter.
[[nodiscard]] bool later(ServerTime a, ServerTime b);

/// What is known when a button press reaches the web view.
struct Press {
  bool windowActive = false;              ///< the window is the active one
  std::optional<ServerTime> activatedAt;  ///< time of the focus change that last activated it
  ServerTime pressedAt = 0;
};

enum class Verdict { Pass, Swallow };

/// Whether the press goes on to the page. With `acceptFirstMouse` every press does; without,
/// a press into an inactive window, or one made before the window's activation, does not.
[[nodiscard]] Verdict pressVerdict(bool acceptFirstMouse, const Press& press);

/// One window's presses: remembers when the window was activated and which buttons' presses
/// were swallowed, so that their moves and releases are swallowed too (the page sees no part of
/// that click).
class Guard {
 public:
  explicit Guard(bool acceptFirstMouse) : acceptFirstMouse_(acceptFirstMouse) {}

  /// The window received the keyboard focus at `time`; `wasActive` says whether it was the
  /// active window just before. Only a focus change into an inactive window is an activation.
  void focusArrived(ServerTime time, bool wasActive);
  /// A button press; `button` is 1 for the primary button upwards.
  [[nodiscard]] Verdict press(unsigned button, bool windowActive, ServerTime time);
  /// The release of `button`: swallowed exactly when its press was.
  [[nodiscard]] Verdict release(unsigned button);
  /// A pointer move: swallowed while a swallowed press is held, so a drag that starts with the
  /// activating press does not reach the page either.
  [[nodiscard]] Verdict motion() const;

 private:
  bool acceptFirstMouse_;
  std::optional<ServerTime> activatedAt_;
  std::uint32_t swallowedButtons_ = 0;  ///< bit n - 1 for button n
};

}  // namespace mirvolt::core::first_click
