// The application's appearance for a granted set-theme command: NSApp's appearance, which every
// window (and with it the web view's prefers-color-scheme) follows unless it has its own.
#include "platform/cocoa/appearance.hpp"

#import <AppKit/AppKit.h>

namespace mirvolt::cocoa {

void setApplicationTheme(shell::bridge::AppTheme theme) {
  // Named appearances on the application exist from macOS 10.14; before that there is only the
  // light appearance and nothing to change.
  if (@available(macOS 10.14, *)) {
    NSAppearance* appearance = nil;  // nil: follow the system setting
    switch (theme) {
      case shell::bridge::AppTheme::Dark:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
        break;
      case shell::bridge::AppTheme::Light:
        appearance = [NSAppearance appearanceNamed:NSAppearanceNameAqua];
        break;
      case shell::bridge::AppTheme::System: break;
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
