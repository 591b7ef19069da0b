/*
 * Sorts new-window requests by gesture first, then blank address, then origin and room. A held
 * blank window comes back through decideAwaitedAddress, which runs the same decision with the
 * gesture taken as given.
 */
#include "core/web_view/new_windows.hpp"

#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace mirvolt::core {
namespace {

// An address that does not parse matches no origin, so it ends in the notice.
bool onOrigin(std::string_view url, std::string_view origin) {
  const auto address = Url::parse(url);
  const auto wanted = Url::parse(origin);
  return address && wanted && address.value().origin() == wanted.value().origin();
}

}  // namespace

bool newWindowByUser(bool linkActivated, bool scriptsOpenWindowsFreely) {
  return linkActivated || !scriptsOpenWindowsFreely;
}

bool isBlankAddress(std::string_view url) {
  const std::string_view address = url.substr(0, url.find_first_of("?#"));
  return address.empty() || asciiLower(address) == "about:blank";
}

NewWindowAnswer decideNewWindow(const NewWindowRequest& request, const NewWindowRules& rules) {
  if (!request.userGesture) return NewWindowAnswer::Drop;
  const bool room = rules.windowsOpen < kMostWindows;
  if (isBlankAddress(request.url))
    return room ? NewWindowAnswer::AwaitAddress : NewWindowAnswer::Notice;
  if (rules.dashboardWindows && room && onOrigin(request.url, rules.dashboardOrigin))
    return NewWindowAnswer::Open;
  return NewWindowAnswer::Notice;
}

NewWindowAnswer decideAwaitedAddress(std::string_view url, NewWindowRules rules) {
  // With 12 windows counted, the held one included, 11 remain and there is room; the zero check
  // keeps the unsigned count from wrapping.
  if (rules.windowsOpen > 0) --rules.windowsOpen;
  return decideNewWindow({url, true}, rules);
}

}  // namespace mirvolt::core
