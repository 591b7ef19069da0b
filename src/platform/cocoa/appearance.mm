// The application's appearance for a granted set-theme command: NSApp's appearance, which every
// window (and with it the web view's prefers-color-scheme) follows unless it has its own.
#include "platform/cocoa/appearance.hpp"

#import <AppKit/AppKit.h>

namespace mirvolt::cocoa {

void setApplicationAppearance(shell::appearance::Override choice) {
  // Named appearances on the application exist from macOS 10.14; before that there is only the
  // light appearance and nothing to change.
  if (@available(macOS 10.14, *)) {
    NSAppearance* appearance = nil;  // nil: follow the system setting
    switch (choice) {
      case shell::appearance::Override::Dark:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
        break;
      case shell::appearance::Override::Light:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameAqua];
        break;
      case shell::appearance::Override::None:
        break;
    }
    [NSApp setAppearance:appearance];
  }
}

bool applicationLooksDark() {
  if (@available(macOS 10.14, *)) {
    NSAppearance* effective = [NSApp effectiveAppearance];
    NSString* match = [effective
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    return [match isEqualToString:NSAppearanceNameDarkAqua];
  }
  return false;
}

}  // namespace mirvolt::cocoa
