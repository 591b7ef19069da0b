// The application's appearance for a granted set-theme command: NSApp's appearance, which every
// window (and with it the web view's prefers-color-scheme) follows unless it has its own.
#import "platform/cocoa/objc_parts.h"

#include "platform/cocoa/appearance.hpp"

namespace mirvolt::cocoa {

void setApplicationAppearance(core::appearance::Override choice) {
  // Named appearances on the application exist from macOS 10.14; before that there is only the
  // light appearance and nothing to change.
  if (@available(macOS 10.14, *)) {
    NSAppearance* appearance = nil;  // nil: follow the system setting
    switch (choice) {
      case core::appearance::Override::Dark:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
        break;
      case core::appearance::Override::Light:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameAqua];
        break;
      case core::appearance::Override::None: break;
    }
    [NSApp setAppearance:appearance];
  }
}

bool appearanceIsDark(NSAppearance* appearance) {
  if (@available(macOS 10.14, *)) {
    NSString* match = [appearance
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [match isEqualToString:NSAppearanceNameDarkAqua];
  }
  return false;
}

bool applicationLooksDark() {
  if (@available(macOS 10.14, *)) return appearanceIsDark([NSApp effectiveAppearance]);
  return false;
}

}  // namespace mirvolt::cocoa
