/*
 * Keeps the address of a user's navigation for a single match.
 */
#include "core/web_view/user_navigation.hpp"

#include "core/text/url.hpp"

namespace mirvolt::core {

void UserNavigation::started(std::string_view uri, bool byUser) {
  if (byUser)
    address_ = std::string(withoutFragment(uri));
  else
    address_.reset();
}

bool UserNavigation::askedFor(std::string_view uri) {
  // A mismatch keeps the address, so a later call can still match.
  if (!address_ || withoutFragment(uri) != *address_) return false;
  address_.reset();
  return true;
}

}  // namespace mirvolt::core
