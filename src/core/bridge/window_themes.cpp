#include "core/bridge/window_themes.hpp"

#include <utility>

namespace mirvolt::core::bridge {
namespace {

appearance::Override overrideFor(AppTheme theme) {
  switch (theme) {
    case AppTheme::Dark: return appearance::Override::Dark;
    case AppTheme::Light: return appearance::Override::Light;
    case AppTheme::System: break;
  }
  return appearance::Override::None;
}

}  // namespace

WindowThemes::WindowThemes(PostAppearance postAppearance, SystemLooksDark systemLooksDark)
    : postAppearance_(std::move(postAppearance)), systemLooksDark_(std::move(systemLooksDark)) {}

std::string WindowThemes::perform(const Perform& granted) {
  if (const auto* set = std::get_if<SetAppTheme>(&granted.action)) {
    const appearance::Override choice = overrideFor(set->theme);
    if (choice == appearance::Override::None)
      recorded_.erase(set->label);
    else
      recorded_[set->label] = choice;
    // Accepted now; the change itself happens on the backend's loop.
    postAppearance_(choice);
    return replyOk(granted.id, nullptr);
  }
  const auto& query = std::get<QueryTheme>(granted.action);
  const auto it = recorded_.find(query.label);
  const appearance::Override recorded =
      it == recorded_.end() ? appearance::Override::None : it->second;
  return replyOk(granted.id, std::string(appearance::effectiveTheme(recorded, systemLooksDark_())));
}

}  // namespace mirvolt::core::bridge
