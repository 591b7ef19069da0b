// The address the user's own input last navigated to, so that a download or an undisplayable
// response it leads to can be told from one a script started: only the user's get a notice.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvolt::core {

class UserNavigation {
 public:
  /// A navigation is being decided; `byUser` when the user's input asked for it (a click, a
  /// key). Each navigation replaces the one before, so a script's own leaves nothing to match.
  void started(std::string_view uri, bool byUser);

  /// Whether the last navigation was the user's and asked for `uri` (fragments aside). True
  /// at most once per navigation, so one click gives one notice.
  [[nodiscard]] bool askedFor(std::string_view uri);

 private:
  std::optional<std::string> address_;
};

}  // namespace mirvolt::core
