// Declarations for the compile check only (tests/cocoa/check-syntax.sh), force-included after
// GNUstep's AppKit headers. They name AppKit API that the macOS backend uses and that GNUstep
// 0.29 does not declare (newer macOS names), written from Apple's AppKit documentation with the
// documented signatures. They are never part of a build on a Mac, where the system's AppKit
// declares all of this itself; nothing here is linked or run.
#pragma once

#import <AppKit/AppKit.h>

// Availability annotations as <os/availability.h> spells them, for the one-platform form the
// backend writes: API_AVAILABLE(macos(11.0)) marks a declaration as introduced in macOS 11.0,
// which clang then checks against the target's deployment version (-Wunguarded-availability).
#ifndef API_AVAILABLE
#define MIRVOLT_CHECK_AVAILABILITY_macos(version) macos, introduced = version
#define API_AVAILABLE(platform) __attribute__((availability(MIRVOLT_CHECK_AVAILABILITY_##platform)))
#endif

NS_ASSUME_NONNULL_BEGIN

// The event type under its macOS 10.12 name.
static const NSEventType NSEventTypeApplicationDefined = NSApplicationDefined;

// Key-equivalent modifier flags under their macOS 10.12 names (GNUstep has the older
// NS*KeyMask names with the same values).
enum : NSUInteger {
  NSEventModifierFlagShift = 1 << 17,
  NSEventModifierFlagControl = 1 << 18,
  NSEventModifierFlagOption = 1 << 19,
  NSEventModifierFlagCommand = 1 << 20,
};

// Options of the standard About panel (macOS 10.13 names).
typedef NSString* NSAboutPanelOptionKey;
APPKIT_EXPORT NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName;
APPKIT_EXPORT NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion;
APPKIT_EXPORT NSAboutPanelOptionKey const NSAboutPanelOptionVersion;
APPKIT_EXPORT NSAboutPanelOptionKey const NSAboutPanelOptionCredits;
APPKIT_EXPORT NSAboutPanelOptionKey const NSAboutPanelOptionApplicationIcon;

// Reading file URLs from a drag's pasteboard (macOS 10.6).
APPKIT_EXPORT NSString* const NSPasteboardURLReadingFileURLsOnlyKey;

@interface NSPasteboard (MirvoltCheckShim)
- (nullable NSArray*)readObjectsForClasses:(NSArray<Class>*)classArray
                                   options:(nullable NSDictionary<NSString*, id>*)options;
@end

@interface NSApplication (MirvoltCheckShim)
// The activation policy and the help menu (macOS 10.6).
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@property(nullable, strong) NSMenu* helpMenu;
// Activation that the system may decline while the user works elsewhere (macOS 14), which
// replaces activateIgnoringOtherApps:.
- (void)activate API_AVAILABLE(macos(14.0));
// NSApplication conforms to NSAppearanceCustomization from macOS 10.14: a nil appearance
// gives the application back to the system's setting.
@property(nullable, strong) NSAppearance* appearance;
@end

// Keeping a window's content out of screenshots and recordings (macOS 10.5).
typedef NS_ENUM(NSUInteger, NSWindowSharingType) {
  NSWindowSharingNone = 0,
  NSWindowSharingReadOnly = 1,
  NSWindowSharingReadWrite = 2,
};

@interface NSWindow (MirvoltCheckShim)
@property NSWindowSharingType sharingType;
@end

@interface NSApplication (MirvoltCheckShimAppearance)
// The appearance the application shows now, its own or the system's (macOS 10.14).
@property(readonly, strong) NSAppearance* effectiveAppearance;
@end

@interface NSView (MirvoltCheckShimMenuAndAppearance)
// Called on the view whose context menu is about to open, with the menu (macOS 10.5).
- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event;
// NSView conforms to NSAppearanceCustomization: the appearance the view shows now, its own or
// inherited from its window, the application or the system.
@property(readonly, strong) NSAppearance* effectiveAppearance;
// Called once the view's effective appearance has changed (macOS 10.14).
- (void)viewDidChangeEffectiveAppearance API_AVAILABLE(macos(10.14));
@end

@interface NSMenuItem (MirvoltCheckShim)
// NSMenuItem conforms to NSUserInterfaceItemIdentification (macOS 10.7).
@property(nullable, copy) NSUserInterfaceItemIdentifier identifier;
@end

@interface NSColor (MirvoltCheckShim)
// A colour in the sRGB colour space, the one CSS colours are given in (macOS 10.7).
+ (NSColor*)colorWithSRGBRed:(CGFloat)red
                       green:(CGFloat)green
                        blue:(CGFloat)blue
                       alpha:(CGFloat)alpha;
@end

// Foundation's answer to an authentication challenge (macOS 10.9), which GNUstep declares only
// when it is built with its NSURLSession.
#if !GS_HAVE_NSURLSESSION
typedef NS_ENUM(NSInteger, NSURLSessionAuthChallengeDisposition) {
  NSURLSessionAuthChallengeUseCredential = 0,
  NSURLSessionAuthChallengePerformDefaultHandling = 1,
  NSURLSessionAuthChallengeCancelAuthenticationChallenge = 2,
  NSURLSessionAuthChallengeRejectProtectionSpace = 3,
};
#endif

@interface NSAlert (MirvoltCheckShim)
// A view of the caller's shown below the alert's texts (macOS 10.5): the sign-in fields.
@property(nullable, strong) NSView* accessoryView;
@end

NS_ASSUME_NONNULL_END
