// The default application menu carried from the core's model (shell/menu_model.hpp) to NSMenu.
// The model decides the menus, items, texts, key equivalents, actions and roles; this file only
// creates the AppKit objects in the model's building order and installs them.
#include "platform/cocoa/menu_bar.hpp"

#import "platform/cocoa/objc_parts.h"

#include <algorithm>
#include <map>

#include "core/menus/menu_model.hpp"

namespace menu = mirvolt::core::menu;

// Answers the About item: the standard About panel with the About record's given fields only,
// so that for the others the panel falls back to what the bundle provides.
@interface MirvoltAboutTarget : NSObject {
  NSDictionary* options_;
}
- (instancetype)initWithOptions:(NSDictionary*)options;
- (void)showAboutPanel:(id)sender;
@end

@implementation MirvoltAboutTarget

- (instancetype)initWithOptions:(NSDictionary*)options {
  if ((self = [super init])) options_ = [options copy];
  return self;
}

- (void)dealloc {
  [options_ release];
  [super dealloc];
}

- (void)showAboutPanel:(id)sender {
  (void)sender;
  [NSApp orderFrontStandardAboutPanelWithOptions:options_];
}

@end

namespace mirvolt::cocoa {
namespace {

NSImage* imageFromIcon(const core::Icon& icon) {
  if (!icon.pixelsFitSize()) return nil;
  const std::size_t rowBytes = static_cast<std::size_t>(icon.width) * 4;
  NSBitmapImageRep* rep =
      [[[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                               pixelsWide:static_cast<NSInteger>(icon.width)
                                               pixelsHigh:static_cast<NSInteger>(icon.height)
                                            bitsPerSample:8
                                          samplesPerPixel:4
                                                 hasAlpha:YES
                                                 isPlanar:NO
                                           colorSpaceName:NSDeviceRGBColorSpace
                                              bytesPerRow:static_cast<NSInteger>(rowBytes)
                                             bitsPerPixel:32] autorelease];
  if (!rep) return nil;
  std::copy(icon.rgba.begin(), icon.rgba.end(), [rep bitmapData]);
  NSImage* image = [[[NSImage alloc] initWithSize:NSMakeSize(icon.width, icon.height)] autorelease];
  [image addRepresentation:rep];
  return image;
}

// The panel's options from the About record: application name, application version, version
// (the record's short version), copyright, credits and icon, each only when the record has it.
// Authors, comments, licence and website have no place in the macOS panel.
NSDictionary* aboutPanelOptions(const menu::AboutRecord& about) {
  NSMutableDictionary* options = [NSMutableDictionary dictionary];
  if (about.name) options[NSAboutPanelOptionApplicationName] = toNSString(*about.name);
  if (about.version) options[NSAboutPanelOptionApplicationVersion] = toNSString(*about.version);
  if (about.shortVersion) options[NSAboutPanelOptionVersion] = toNSString(*about.shortVersion);
  // The panel documents "Copyright" as the key of the copyright line.
  if (about.copyright) options[@"Copyright"] = toNSString(*about.copyright);
  if (about.credits)
    options[NSAboutPanelOptionCredits] =
        [[[NSAttributedString alloc] initWithString:toNSString(*about.credits)] autorelease];
  if (about.icon) {
    if (NSImage* image = imageFromIcon(*about.icon))
      options[NSAboutPanelOptionApplicationIcon] = image;
  }
  return options;
}

NSEventModifierFlags modifierMask(const menu::Modifiers& modifiers) {
  NSEventModifierFlags mask = 0;
  if (modifiers.shift) mask |= NSEventModifierFlagShift;
  if (modifiers.control) mask |= NSEventModifierFlagControl;
  if (modifiers.option) mask |= NSEventModifierFlagOption;
  if (modifiers.command) mask |= NSEventModifierFlagCommand;
  return mask;
}

// One item of the model. Standard actions go to the responder chain (target nil), so the edit
// actions reach the focused web content and the window actions the key window; About goes to
// the shell's own target.
// The system fills the window, help and services menus.
constexpr menu::Platform kMacOS{
    .fillsWindowMenu = true, .fillsHelpMenu = true, .fillsServicesMenu = true};

NSMenuItem* makeItem(const menu::MenuItem& item, MirvoltAboutTarget* aboutTarget) {
  if (item.kind == menu::ItemKind::Separator) {
    id separator = [NSMenuItem separatorItem];
    return separator;
  }

  NSString* title = toNSString(menu::withoutMnemonic(item.text));
  NSString* key = @"";
  if (item.key) key = toNSString(std::string(1, item.key->key));

  SEL action = nullptr;
  if (item.action == menu::Action::About)
    action = @selector(showAboutPanel:);
  else if (!item.responderAction.empty())
    action = NSSelectorFromString(toNSString(item.responderAction));

  NSMenuItem* made = [[[NSMenuItem alloc] initWithTitle:title action:action
                                          keyEquivalent:key] autorelease];
  if (item.key) [made setKeyEquivalentModifierMask:modifierMask(item.key->modifiers)];
  if (item.action == menu::Action::About) [made setTarget:aboutTarget];
  [made setEnabled:menu::shownEnabled(item, kMacOS)];

  if (item.kind == menu::ItemKind::Submenu) {
    NSMenu* submenu = [[[NSMenu alloc] initWithTitle:title] autorelease];
    [made setSubmenu:submenu];
    // The system fills the services menu itself.
    if (item.submenuRole == menu::MenuRole::Services) [NSApp setServicesMenu:submenu];
  }
  return made;
}

}  // namespace

core::Result<void> installDefaultMenu(const core::AppContext& context) {
  // The About target lives as long as the menu, which is the rest of the process.
  MirvoltAboutTarget* aboutTarget =
      [[MirvoltAboutTarget alloc] initWithOptions:aboutPanelOptions(menu::aboutRecord(context))];

  // The name the system reports for the running application goes into About, Hide and Quit.
  NSString* reported = [[NSRunningApplication currentApplication] localizedName];
  const std::string reportedName = fromNSString(reported);

  std::map<menu::MenuId, NSMenu*> made;
  menu::BuildSteps steps;
  steps.menu = [&](const menu::Menu& model) -> core::Result<void> {
    NSMenu* nsMenu = [[[NSMenu alloc] initWithTitle:toNSString(model.title)] autorelease];
    if (!nsMenu) return core::Error{"cannot create the " + model.title + " menu"};
    // Every item is enabled as the model says, whether or not a responder answers it now.
    [nsMenu setAutoenablesItems:NO];
    for (const menu::MenuItem& item : model.items) {
      NSMenuItem* nsItem = makeItem(item, aboutTarget);
      if (!nsItem) return core::Error{"cannot create the item \"" + item.text + "\""};
      [nsMenu addItem:nsItem];
    }
    made[model.id] = nsMenu;
    return {};
  };
  steps.bar = [&](const menu::MenuBar& bar) -> core::Result<void> {
    NSMenu* mainMenu = [[[NSMenu alloc] initWithTitle:@""] autorelease];
    [mainMenu setAutoenablesItems:NO];
    for (const menu::Menu& model : bar.menus) {
      NSMenuItem* holder = [[[NSMenuItem alloc] initWithTitle:toNSString(model.title)
                                                       action:nullptr
                                                keyEquivalent:@""] autorelease];
      [holder setSubmenu:made.at(model.id)];
      [holder setEnabled:menu::shownEnabled(model, kMacOS)];
      [mainMenu addItem:holder];
    }
    [NSApp setMainMenu:mainMenu];
    for (const menu::Menu& model : bar.menus) {
      if (model.role == menu::MenuRole::Window) [NSApp setWindowsMenu:made.at(model.id)];
      if (model.role == menu::MenuRole::Help) [NSApp setHelpMenu:made.at(model.id)];
      if (model.role == menu::MenuRole::Services) [NSApp setServicesMenu:made.at(model.id)];
    }
    return {};
  };

  MIRVOLT_TRY_STEP(menu::buildDefaultMenu(context.config.productName, reportedName, steps));
  return {};
}

}  // namespace mirvolt::cocoa
