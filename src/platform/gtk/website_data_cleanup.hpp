// The start-up's clean-up of lasting website data: what the core does not keep
// (core/web_view/website_data.hpp) is removed from the website-data store before anything of the
// run can read it.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace mirvolt::gtk {

/// Fetches the store's records and removes, in the background, every kind of data but the HSTS
/// list of each record the core does not keep for `dashboardOrigin`. Traces what went. Called
/// once as the web context is made, before the host page loads; the requests reach the
/// network process ahead of the page's.
void removeOtherSitesData(WebKitWebsiteDataManager* manager, std::string_view dashboardOrigin);

}  // namespace mirvolt::gtk
