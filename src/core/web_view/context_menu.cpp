/*
 * Decides what the web view's context menu holds, without touching a real menu. One function says
 * which stock items stay, another which separators still make sense, and a third where the reload
 * item is and whether a way back to the dashboard is offered. They work on plain values and
 * positions, so the caller applies the answers to its own menu, in the same order it passed in.
 */
#include "core/web_view/context_menu.hpp"

#include "core/web_view/top_document.hpp"

namespace mirvolt::core::context_menu {

bool keepItem(StockItem item) {
  // There is no default label, so compilers that check switches over enums can point out an item
  // added without a decision here.
  switch (item) {
    case StockItem::OpenLinkInNewWindow:
    case StockItem::DownloadLinkToDisk:
    case StockItem::OpenImageInNewWindow:
    case StockItem::DownloadImageToDisk:
    case StockItem::OpenFrameInNewWindow:
    case StockItem::OpenVideoInNewWindow:
    case StockItem::OpenAudioInNewWindow:
    case StockItem::DownloadVideoToDisk:
    case StockItem::DownloadAudioToDisk:
    case StockItem::InspectElement: return false;
    case StockItem::OpenLink:
    case StockItem::CopyLinkToClipboard:
    case StockItem::CopyImageToClipboard:
    case StockItem::CopyImageUrlToClipboard:
    case StockItem::CopyVideoLinkToClipboard:
    case StockItem::CopyAudioLinkToClipboard:
    case StockItem::GoBack:
    case StockItem::GoForward:
    case StockItem::Stop:
    case StockItem::Reload:
    case StockItem::Cut:
    case StockItem::Copy:
    case StockItem::Paste:
    case StockItem::PasteAsPlainText:
    case StockItem::Delete:
    case StockItem::SelectAll:
    case StockItem::Spelling:
    case StockItem::MediaControl:
    case StockItem::InputMethods:
    case StockItem::Unicode:
    case StockItem::InsertEmoji:
    case StockItem::Other: return true;
  }
  // A value the switch doesn't know is kept.
  return true;
}

std::vector<bool> keptAfterTidying(const std::vector<bool>& isSeparator) {
  std::vector<bool> kept(isSeparator.size(), true);
  bool afterSeparator = true;  // a separator at the top goes too
  // The size stands for "nothing kept yet", and stays so for an empty list or one of separators
  // alone.
  std::size_t lastKept = isSeparator.size();
  for (std::size_t i = 0; i < isSeparator.size(); ++i) {
    if (isSeparator[i] && afterSeparator) {
      kept[i] = false;
      continue;
    }
    afterSeparator = isSeparator[i];
    lastKept = i;
  }
  // One check is enough for the end: the loop has kept at most one separator of the last run.
  if (lastKept < isSeparator.size() && isSeparator[lastKept]) kept[lastKept] = false;
  return kept;
}

bool offerBackToDashboard(std::string_view topLevelUri) { return !hostPageOnTop(topLevelUri); }

ViewItems viewItems(const std::vector<StockItem>& menu, std::string_view topLevelUri) {
  ViewItems items;
  // Stops at the first Reload; its position counts within `menu` as passed, before any items are
  // removed or added.
  for (std::size_t i = 0; i < menu.size() && !items.reloadAt; ++i)
    if (menu[i] == StockItem::Reload) items.reloadAt = i;
  items.backToDashboard = offerBackToDashboard(topLevelUri);
  // In an empty menu the entry would come first, with nothing to be separated from.
  items.separatorBeforeBack = items.backToDashboard && !menu.empty();
  return items;
}

}  // namespace mirvolt::core::context_menu
