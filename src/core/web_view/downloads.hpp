// Saving a download the user's click asked for (builds with MIRVOLT_DOWNLOADS): the name the
// save dialog proposes, where it opens, what the file is written to, and the notices that follow
// the download from its first bytes to its end. Whether a download is saved at all is
// core::decideDownload's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/notices/notice.hpp"

namespace mirvolt::core {

/// The name the save dialog proposes: the engine's suggestion (or the address's last path
/// segment), with its control characters gone and shortened as a notice shows a name
/// (core::shownName), path separators ("/", "\") turned into "_", and no leading dots or
/// surrounding spaces, so that it names one file in the folder, never a hidden one and never a
/// way out of it; "download" when nothing is left.
[[nodiscard]] std::string saveName(std::string_view suggested, std::string_view url);

/// The folder the save dialog opens in: the user's Downloads folder, or the home folder when the
/// desktop names none.
[[nodiscard]] std::string saveFolder(std::string_view downloadsFolder, std::string_view homeFolder);

/// Where the engine writes the file the dialog chose.
struct SaveTarget {
  std::string path;
  /// Only when the file was there as the dialog was answered: the dialog asked before replacing
  /// it. A file that turns up afterwards is not replaced (the download fails instead).
  bool replace = false;

  friend bool operator==(const SaveTarget&, const SaveTarget&) = default;
};

/// The dialog's answer as a target: only an absolute path that names a file (not a folder, no
/// "." or ".." segment, no NUL) is written to; anything else cancels the download.
[[nodiscard]] std::optional<SaveTarget> saveTarget(std::string_view chosenPath,
                                                   bool existedWhenChosen);

/// How long the notice that a download was saved (or could not be) stays.
inline constexpr std::chrono::seconds kSavedNoticeTime{10};

/// The notices of one download being saved, from its first bytes to its end: a new progress
/// notice only when its text changes (whole percents, or whole megabytes when the size is
/// unknown), so a fast download does not redraw the bar for every chunk.
class SaveProgress {
 public:
  /// `name`: the file's name as saved (the chosen path's last segment); `path`: the whole path.
  SaveProgress(std::string name, std::string path);

  /// Bytes received so far, of `total` (0: not known). "Saving report.csv… 42%"; unknown size:
  /// "Saving report.csv… 3 MB"; nothing when the text is what the last one said.
  [[nodiscard]] std::optional<Notice> received(std::uint64_t bytes, std::uint64_t total);
  /// The file is complete: "Saved report.csv", with "Show in Folder".
  [[nodiscard]] Notice finished();
  /// It failed: "Mirvolt could not save report.csv"; nothing when the user cancelled it.
  [[nodiscard]] std::optional<Notice> failed(bool cancelledByUser);

 private:
  std::string name_;
  std::string path_;
  std::string lastText_;
  bool ended_ = false;
};

}  // namespace mirvolt::core
