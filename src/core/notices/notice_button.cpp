#include "core/notices/notice_button.hpp"

namespace mirvolt::core {
namespace {

// Whether `at` is at least the delay past `since` on the wrapping clock; a time before `since`
// (half the clock's range or less behind it) is not.
bool pastDelay(EventTime since, EventTime at) {
  const auto elapsed = static_cast<std::uint32_t>(at - since);
  return elapsed < (std::uint32_t{1} << 31) &&
         elapsed >= static_cast<std::uint32_t>(kNoticeButtonDelay.count());
}

}  // namespace

void NoticeButtonGuard::onShown(const Notice& notice, EventTime at) {
  const bool sameButton = shown_ && notice.action == action_ && notice.actionUrl == actionUrl_;
  shown_ = true;
  if (sameButton) return;
  action_ = notice.action;
  actionUrl_ = notice.actionUrl;
  since_ = at;
  pressTaken_ = false;
}

void NoticeButtonGuard::onHidden() {
  shown_ = false;
  pressTaken_ = false;
}

bool NoticeButtonGuard::takes(ButtonInput input, EventTime at) {
  if (!shown_ || action_ == NoticeAction::None) return false;
  switch (input) {
    case ButtonInput::Press: pressTaken_ = pastDelay(since_, at); return pressTaken_;
    case ButtonInput::RepeatedPress: return false;
    case ButtonInput::Release: {
      const bool taken = pressTaken_;
      pressTaken_ = false;
      return taken;
    }
    case ButtonInput::Key: return pastDelay(since_, at);
  }
  return false;
}

}  // namespace mirvolt::core
