// The start-up's clean-up of lasting website data on macOS: the records of the system web
// view's store that the core does not keep (core/web_view/website_data.hpp) lose all they hold.
// The store names a record by its site's host (displayName), as WebKitGTK does.
#include "platform/cocoa/objc_parts.h"

#include "core/dashboard_origin.hpp"
#include "core/web_view/website_data.hpp"

namespace mirvolt::cocoa {

void removeOtherSitesData(WKWebsiteDataStore* store) {
  NSSet<NSString*>* types = [WKWebsiteDataStore allWebsiteDataTypes];
  [store fetchDataRecordsOfTypes:types
               completionHandler:^(NSArray<WKWebsiteDataRecord*>* records) {
                 NSMutableArray<WKWebsiteDataRecord*>* gone = [NSMutableArray array];
                 for (WKWebsiteDataRecord* record in records)
                   if (!core::keepsWebsiteData(fromNSString([record displayName]),
                                               core::kDashboardOrigin))
                     [gone addObject:record];
                 if ([gone count] == 0) return;
                 [store removeDataOfTypes:types
                           forDataRecords:gone
                        completionHandler:^{
                        }];
               }];
}

}  // namespace mirvolt::cocoa
