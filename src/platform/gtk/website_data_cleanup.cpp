// Traced with g_debug in the "mirvolt" log domain.
#define G_LOG_DOMAIN "mirvolt"
#include "platform/gtk/website_data_cleanup.hpp"

#include <string>
#include <vector>

#include "core/web_view/website_data.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace mirvolt::gtk {
namespace {

// Every kind the engine keeps for a site but the HSTS list, which only ever upgrades a site to
// https and carries nothing the site chose.
constexpr auto kRemoved =
    static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_ALL & ~WEBKIT_WEBSITE_DATA_HSTS_CACHE);

// What the two asynchronous steps pass along as user data. It has one owner at a time: the pending
// fetch, then onFetched, then the pending removal and onRemoved.
struct Cleanup {
  std::string dashboardOrigin;
  std::vector<std::string> removed;
};

void onRemoved(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes the struct back first, so that the failure return frees it too.
  const std::unique_ptr<Cleanup> cleanup(static_cast<Cleanup*>(data));
  GError* error = nullptr;
  if (!webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                 &error)) {
    g_debug("website data could not be removed: %s", error ? error->message : "no reason given");
    g_clear_error(&error);
    return;
  }
  g_debug("%s", core::websiteDataTrace(cleanup->removed).c_str());
}

void onFetched(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Cleanup> cleanup(static_cast<Cleanup*>(data));
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
  GError* error = nullptr;
  GList* records = webkit_website_data_manager_fetch_finish(manager, result, &error);
  // The error decides, not the list: an empty store also gives a null list, which is no failure.
  if (error) {
    g_debug("website data could not be listed: %s", error->message);
    g_clear_error(&error);
    return;
  }
  GList* gone = nullptr;
  for (GList* r = records; r; r = r->next) {
    auto* record = static_cast<WebKitWebsiteData*>(r->data);
    const char* name = webkit_website_data_get_name(record);
    if (core::keepsWebsiteData(name ? name : "", cleanup->dashboardOrigin)) continue;
    cleanup->removed.emplace_back(name ? name : "");
    // A reference of its own keeps the record alive when `records` is freed below, before the
    // removal has started.
    gone = g_list_prepend(gone, webkit_website_data_ref(record));
  }
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
  if (!gone) {
    g_debug("%s", core::websiteDataTrace({}).c_str());
    return;
  }
  // Only this path gives the struct away; the earlier returns leave it to the unique_ptr.
  webkit_website_data_manager_remove(manager, kRemoved, gone, nullptr, onRemoved,
                                     cleanup.release());
  g_list_free_full(gone, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

}  // namespace

// Returns before anything is fetched. The origin is copied into a string because the caller's view
// may no longer be valid when onFetched runs.
void removeOtherSitesData(WebKitWebsiteDataManager* manager, std::string_view dashboardOrigin) {
  webkit_website_data_manager_fetch(manager, kRemoved, nullptr, onFetched,
                                    new Cleanup{std::string(dashboardOrigin), {}});
}

}  // namespace mirvolt::gtk
