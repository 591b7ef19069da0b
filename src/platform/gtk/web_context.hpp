// The web context Mirvolt's web view runs in: its website-data store, its cookie policy and
// the app-local scheme. mirvolt-check makes its web context here too, so that it loads a
// dashboard under exactly the engine settings the window does, in a data folder of its own.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/program/context.hpp"
#include "platform/gtk/app_scheme.hpp"

namespace mirvolt::gtk {

/// Where the website-data store keeps cookies, local storage and caches.
struct WebsiteDataFolders {
  std::string data;
  std::string cache;
};

/// The user's own folders for the application: under the user's data and cache folders, in a
/// folder named by the identifier.
WebsiteDataFolders userDataFolders(const core::AppContext& context);

/// A web context with a persistent website-data store in `folders` (cookies in SQLite), the
/// cookie policy the dashboard frame needs, the app-local scheme answered by `answer`, and no
/// downloads.
WebKitWebContext* createWebContext(const WebsiteDataFolders& folders, AssetAnswer answer);

}  // namespace mirvolt::gtk
