// The one notice the window shows over its web view, and when it shows which: the failure
// notice while the dashboard's document cannot be shown, a waiting notice while it is slow to
// answer, and a short notice when the user's own click asked for something Mirvolt drops (a new
// window, a download). At most one at a time; a failure notice is never replaced by another.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/notices/frame_failure.hpp"
#include "core/notices/retry_policy.hpp"

namespace mirvolt::core {

/// The one button a notice may carry.
enum class NoticeAction {
  None,
  TryAgain,       ///< load the host page again now
  OpenInBrowser,  ///< hand `actionUrl` to the desktop's default browser
  ShowInFolder,   ///< show the file `actionUrl` names (a local path) in the desktop's file manager
};

struct Notice {
  std::string text;
  NoticeAction action = NoticeAction::None;
  std::string actionUrl;  ///< for OpenInBrowser: an http(s) address; ShowInFolder: a file's path
  std::optional<std::chrono::seconds> hideAfter;  ///< nothing: shown until replaced or ended

  friend bool operator==(const Notice&, const Notice&) = default;
};

/// The button's label: "Try again", "Open in Browser", "Show in Folder"; empty for None.
[[nodiscard]] std::string_view noticeActionLabel(NoticeAction action);

/// The failure notice: the cause's line, the next try when one is planned, and "Try again".
/// Never an offer to ignore a certificate problem.
[[nodiscard]] Notice failureNotice(const FrameCause& cause, std::string_view dashboardOrigin,
                                   const FrameRetry& retry);

/// How long the dashboard's document may keep the window without an answer before the window
/// says what it is waiting for: a slow dashboard should not look like a broken one.
inline constexpr std::chrono::seconds kWaitingNoticeAfter{4};

/// The notice while the dashboard's document has not answered: it names the host, offers
/// nothing (the load is under way) and goes once the document answers or fails. Never shown
/// over the failure notice, which already says that a try is under way.
[[nodiscard]] Notice waitingNotice(std::string_view dashboardOrigin);

/// A request of page content that Mirvolt drops.
enum class DroppedKind { NewWindow, Download };

struct DroppedRequest {
  DroppedKind kind = DroppedKind::NewWindow;
  bool userGesture = false;  ///< the engine says the user's input caused it
  std::string url;           ///< the address asked for
  std::string filename;      ///< for a download: the name the engine suggests (may be empty)
};

/// A name a page chose (a file's, an address's), fit for one line of a notice: no control
/// characters, not too long.
[[nodiscard]] std::string shownName(std::string_view name);

/// The last segment of an address's path, percent-decoded: a download's name when the engine
/// suggests none.
[[nodiscard]] std::string lastSegment(std::string_view url);

/// How long a dropped-request notice stays.
inline constexpr std::chrono::seconds kDroppedNoticeTime{5};

/// The notice for a dropped request: only for the user's own gesture (a script alone, or a flood
/// of them, shows nothing), and never while the failure notice is up. A new window on an
/// http(s) address offers "Open in Browser"; nothing is opened without the user's click on it.
[[nodiscard]] std::optional<Notice> droppedRequestNotice(const DroppedRequest& request,
                                                         bool failureNoticeShown);

}  // namespace mirvolt::core
