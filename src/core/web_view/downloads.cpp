/*
 * Turns the engine's suggestion into a proposed file name, checks the path the dialog returns, and
 * words the notices shown while the file is written. The free functions keep no state between
 * calls. SaveProgress does: received compares each new text with the last one it returned, and
 * finished or failed sets a flag that silences later progress reports.
 */
#include "core/web_view/downloads.hpp"

#include <utility>

#include "core/text/text.hpp"

namespace mirvolt::core {

std::string saveName(std::string_view suggested, std::string_view url) {
  std::string name = shownName(suggested.empty() ? lastSegment(url) : std::string(suggested));
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  // Separators are already "_" here, so "../a.txt" has become ".._a.txt" and ends as "_a.txt".
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return "download";
  name.erase(0, first);
  // The name now starts with something other than a space, so the search finds a character;
  // trailing dots stay.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string saveFolder(std::string_view downloadsFolder, std::string_view homeFolder) {
  return std::string(downloadsFolder.empty() ? homeFolder : downloadsFolder);
}

std::optional<SaveTarget> saveTarget(std::string_view chosenPath, bool existedWhenChosen) {
  if (chosenPath.empty() || chosenPath.front() != '/' || chosenPath.back() == '/' ||
      chosenPath.find('\0') != std::string_view::npos)
    return std::nullopt;
  // Walks the segments after the leading slash; "/a//b" yields an empty second one and is refused.
  for (std::string_view rest = chosenPath.substr(1); !rest.empty();) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    // Without the npos case, slash + 1 would wrap to 0 and the last segment would be read forever.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return SaveTarget{std::string(chosenPath), existedWhenChosen};
}

SaveProgress::SaveProgress(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {}

std::optional<Notice> SaveProgress::received(std::uint64_t bytes, std::uint64_t total) {
  if (ended_) return std::nullopt;
  constexpr std::uint64_t kMegabyte = 1000 * 1000;
  std::string text = "Saving " + shownName(name_) + "\u2026 ";
  // Capping at total keeps the figure at 100% when more bytes arrive than announced.
  if (total > 0)
    text += std::to_string((bytes >= total ? total : bytes) * 100 / total) + "%";
  else
    text += std::to_string(bytes / kMegabyte) + " MB";
  if (text == lastText_) return std::nullopt;
  lastText_ = text;
  Notice notice;
  notice.text = std::move(text);
  return notice;
}

Notice SaveProgress::finished() {
  ended_ = true;
  Notice notice;
  notice.text = "Saved " + shownName(name_);
  notice.action = NoticeAction::ShowInFolder;
  notice.actionUrl = path_;
  notice.hideAfter = kSavedNoticeTime;
  return notice;
}

std::optional<Notice> SaveProgress::failed(bool cancelledByUser) {
  ended_ = true;
  if (cancelledByUser) return std::nullopt;
  Notice notice;
  notice.text = "Mirvolt could not save " + shownName(name_);
  notice.hideAfter = kSavedNoticeTime;
  return notice;
}

}  // namespace mirvolt::core
