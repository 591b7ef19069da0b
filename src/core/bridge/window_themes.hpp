// The themes granted set-theme calls record, one per window label, and the answers to theme
// queries. The two things only a backend can do come in as functions: change the whole
// application's appearance, and say whether the system looks dark.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/appearance/appearance.hpp"
#include "core/bridge/dispatch.hpp"

namespace mirvolt::core::bridge {

class WindowThemes {
 public:
  /// Changes the application's appearance (None gives it back to the system). It is called
  /// while the bridge's message handler runs: the backend posts the change to its event loop,
  /// so that it happens once the handler has returned.
  using PostAppearance = std::function<void(appearance::Override)>;
  /// Whether the system's appearance looks dark now.
  using SystemLooksDark = std::function<bool()>;

  WindowThemes(PostAppearance postAppearance, SystemLooksDark systemLooksDark);

  /// Carries out a granted theme action and returns the answer text for its call: a set is
  /// recorded for its window and posted, and answered with null; a query is answered with the
  /// window's effective theme.
  std::string perform(const Perform& granted);

 private:
  PostAppearance postAppearance_;
  SystemLooksDark systemLooksDark_;
  std::map<std::string, appearance::Override, std::less<>> recorded_;
};

}  // namespace mirvolt::core::bridge
