// The web view's context menu on macOS: WebKit's own menu, less the items the core drops, with
// the view's own Reload in place of WebKit's and "Back to the Dashboard" while the top-level
// document is not the host page.
//
// WKWebView has no context-menu API of its own; AppKit calls -willOpenMenu:withEvent: on the
// view whose menu is about to open, with the menu WebKit built, which may still be changed
// then. WebKit names its items by their NSMenuItem identifier. Those identifier strings are
// not part of WebKit's public headers: an item whose identifier is not in the table below
// (renamed by a later WebKit, or new) is kept, as the core keeps every item it does not name.
#import "platform/cocoa/objc_parts.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/menus/view_shortcuts.hpp"
#include "core/web_view/context_menu.hpp"

namespace {

using mirvolt::core::context_menu::StockItem;

struct KnownItem {
  const char* identifier;
  StockItem item;
};

// WebKit's menu item identifiers on macOS, as WebKit sets them on the items it builds.
constexpr KnownItem kKnownItems[] = {
    {"WKMenuItemIdentifierOpenLink", StockItem::OpenLink},
    {"WKMenuItemIdentifierOpenLinkInNewWindow", StockItem::OpenLinkInNewWindow},
    {"WKMenuItemIdentifierDownloadLinkedFile", StockItem::DownloadLinkToDisk},
    {"WKMenuItemIdentifierCopyLink", StockItem::CopyLinkToClipboard},
    {"WKMenuItemIdentifierOpenImageInNewWindow", StockItem::OpenImageInNewWindow},
    {"WKMenuItemIdentifierDownloadImage", StockItem::DownloadImageToDisk},
    {"WKMenuItemIdentifierCopyImage", StockItem::CopyImageToClipboard},
    {"WKMenuItemIdentifierOpenFrameInNewWindow", StockItem::OpenFrameInNewWindow},
    {"WKMenuItemIdentifierOpenMediaInNewWindow", StockItem::OpenVideoInNewWindow},
    {"WKMenuItemIdentifierDownloadMedia", StockItem::DownloadVideoToDisk},
    {"WKMenuItemIdentifierCopyMediaLink", StockItem::CopyVideoLinkToClipboard},
    {"WKMenuItemIdentifierInspectElement", StockItem::InspectElement},
    {"WKMenuItemIdentifierGoBack", StockItem::GoBack},
    {"WKMenuItemIdentifierGoForward", StockItem::GoForward},
    {"WKMenuItemIdentifierReload", StockItem::Reload},
    {"WKMenuItemIdentifierCopy", StockItem::Copy},
    {"WKMenuItemIdentifierPaste", StockItem::Paste},
    {"WKMenuItemIdentifierShowHideMediaControls", StockItem::MediaControl},
    {"WKMenuItemIdentifierToggleFullScreen", StockItem::MediaControl},
    {"WKMenuItemIdentifierToggleEnhancedFullScreen", StockItem::MediaControl},
};

StockItem stockItem(NSMenuItem* item) {
  const std::string identifier = mirvolt::cocoa::fromNSString([item identifier]);
  for (const KnownItem& known : kKnownItems)
    if (identifier == known.identifier) return known.item;
  return StockItem::Other;
}

// Drops the items the core drops, from submenus too, and then separators left at either end
// or doubled.
void filterMenu(NSMenu* menu) {
  for (NSInteger i = [menu numberOfItems]; i-- > 0;) {
    NSMenuItem* item = [menu itemAtIndex:i];
    if ([item hasSubmenu]) filterMenu([item submenu]);
    if (!mirvolt::core::context_menu::keepItem(stockItem(item))) [menu removeItemAtIndex:i];
  }
  std::vector<bool> separators;
  for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
    separators.push_back([[menu itemAtIndex:i] isSeparatorItem]);
  const std::vector<bool> kept = mirvolt::core::context_menu::keptAfterTidying(separators);
  for (NSInteger i = static_cast<NSInteger>(kept.size()); i-- > 0;)
    if (!kept[static_cast<std::size_t>(i)]) [menu removeItemAtIndex:i];
}

NSMenuItem* viewItem(NSString* title, SEL action, id target) {
  NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:title action:action
                                          keyEquivalent:@""] autorelease];
  [item setTarget:target];
  return item;
}

}  // namespace

@implementation MirvoltWebView (ContextMenu)

- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event {
  // WebKit has its say first; what is changed here is the menu as it will open.
  [super willOpenMenu:menu withEvent:event];
  filterMenu(menu);
  std::vector<StockItem> left;
  for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
    left.push_back(stockItem([menu itemAtIndex:i]));
  const auto ours = mirvolt::core::context_menu::viewItems(left, [self committedAddress]);
  if (ours.reloadAt) {
    // WebKit's own title, as the item it replaces had.
    const auto at = static_cast<NSInteger>(*ours.reloadAt);
    NSMenuItem* reload =
        viewItem([[menu itemAtIndex:at] title], @selector(reloadFromContextMenu:), self);
    [menu removeItemAtIndex:at];
    [menu insertItem:reload atIndex:at];
  }
  if (ours.backToDashboard) {
    if (ours.separatorBeforeBack) [menu addItem:[NSMenuItem separatorItem]];
    [menu
        addItem:viewItem(mirvolt::cocoa::toNSString(mirvolt::core::context_menu::kBackToDashboard),
                         @selector(backToDashboardFromContextMenu:), self)];
  }
}

- (void)reloadFromContextMenu:(id)sender {
  (void)sender;
  [self performViewCommand:mirvolt::core::view::ViewCommand::Reload];
}

- (void)backToDashboardFromContextMenu:(id)sender {
  (void)sender;
  [self performViewCommand:mirvolt::core::view::ViewCommand::Home];
}

@end
