// The web view's context menu: the engine's own menu, less the items that do nothing in a
// window that opens no second window and saves no download, plus the way back to the host page
// when another document has replaced it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mirvolt::core::context_menu {

/// The engine's stock items, named for what they do; backends map their engine's actions onto
/// these. Other stands for any item this list does not name (kept).
enum class StockItem : std::uint8_t {
  OpenLink,
  OpenLinkInNewWindow,
  DownloadLinkToDisk,
  CopyLinkToClipboard,
  OpenImageInNewWindow,
  DownloadImageToDisk,
  CopyImageToClipboard,
  CopyImageUrlToClipboard,
  OpenFrameInNewWindow,
  OpenVideoInNewWindow,
  OpenAudioInNewWindow,
  DownloadVideoToDisk,
  DownloadAudioToDisk,
  CopyVideoLinkToClipboard,
  CopyAudioLinkToClipboard,
  InspectElement,
  GoBack,
  GoForward,
  Stop,
  Reload,
  Cut,
  Copy,
  Paste,
  PasteAsPlainText,
  Delete,
  SelectAll,
  Spelling,      ///< guesses, ignore, learn, and the spelling and grammar submenus
  MediaControl,  ///< play, pause, mute, show controls, loop, full screen of a media element
  InputMethods,
  Unicode,
  InsertEmoji,
  Other,
};

/// Whether the item stays in the menu. Dropped: every "open in a new window" (no second window
/// opens), every download (downloads are cancelled), and the inspector (there is none).
[[nodiscard]] bool keepItem(StockItem item);

/// Which entries of a menu stay once items were dropped, given which entries are separators: a
/// separator goes when it would open or close the menu or follow another separator.
[[nodiscard]] std::vector<bool> keptAfterTidying(const std::vector<bool>& isSeparator);

/// The text of the item that loads the host page again.
inline constexpr std::string_view kBackToDashboard = "Back to the Dashboard";

/// Whether the menu offers "Back to the Dashboard": only while the top-level document is not
/// the host page.
[[nodiscard]] bool offerBackToDashboard(std::string_view topLevelUri);

/// The view's own items in the engine's menu, once the dropped items and separators are gone.
struct ViewItems {
  /// Where the engine's Reload stands (its first), to be replaced there by the view's own:
  /// the engine's reloads the host page, which loads the frame from its first address, while
  /// the view's keeps the frame where it is.
  std::optional<std::size_t> reloadAt;
  bool backToDashboard = false;      ///< appended at the end, as offerBackToDashboard says
  bool separatorBeforeBack = false;  ///< before it, when the menu has items above it

  friend bool operator==(const ViewItems&, const ViewItems&) = default;
};

/// `menu`: the items left, in order (a separator is Other), under the committed top-level
/// document at `topLevelUri`.
[[nodiscard]] ViewItems viewItems(const std::vector<StockItem>& menu, std::string_view topLevelUri);

}  // namespace mirvolt::core::context_menu
