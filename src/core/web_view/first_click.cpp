/*
 * Decides which button presses, releases and pointer moves reach the page. focusArrived stores the
 * activation time that press later compares with the press's own stamp. A swallowed press sets a
 * bit, its release clears it, and moves are held back while a bit is set.
 */
#include "core/web_view/first_click.hpp"

namespace mirvolt::core::first_click {
namespace {

// Buttons past the mask's width are rare (some mice report up to 12); they are never remembered,
// so their releases always pass.
std::uint32_t bitOf(unsigned button) {
  return button >= 1 && button <= 32 ? 1u << (button - 1) : 0u;
}

}  // namespace

// The unsigned difference wraps, so 5 counts as later than 0xFFFFFFFB (difference 10); this holds
// for times less than 2^31 ms apart.
bool later(ServerTime a, ServerTime b) { return static_cast<std::int32_t>(a - b) > 0; }

Verdict pressVerdict(bool acceptFirstMouse, const Press& press) {
  if (acceptFirstMouse) return Verdict::Pass;
  if (!press.windowActive) return Verdict::Swallow;
  if (press.activatedAt && !later(press.pressedAt, *press.activatedAt)) return Verdict::Swallow;
  return Verdict::Pass;
}

void Guard::focusArrived(ServerTime time, bool wasActive) {
  if (!wasActive) activatedAt_ = time;
}

Verdict Guard::press(unsigned button, bool windowActive, ServerTime time) {
  const Verdict verdict = pressVerdict(acceptFirstMouse_, {windowActive, activatedAt_, time});
  if (verdict == Verdict::Swallow) swallowedButtons_ |= bitOf(button);
  return verdict;
}

Verdict Guard::release(unsigned button) {
  const std::uint32_t bit = bitOf(button);
  if ((swallowedButtons_ & bit) == 0) return Verdict::Pass;
  swallowedButtons_ &= ~bit;
  return Verdict::Swallow;
}

Verdict Guard::motion() const { return swallowedButtons_ != 0 ? Verdict::Swallow : Verdict::Pass; }

}  // namespace mirvolt::core::first_click
