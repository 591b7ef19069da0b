// What of standard error reaches the real one. Everything the program and the engine's
// processes write to standard error arrives here as bytes, cut into lines; a flood of them
// (a page can make the engine write two lines per call, thousands of times a second) must not
// fill the terminal or the log it goes to. So a line seen again shortly after, past its first few
// showings, is counted rather than shown (a few repeats are events a reader wants to see: a
// button pressed twice, a notice shown again), and what is shown has a budget of bytes that refills
// over time; a line over the budget is counted and dropped. The counts are shown once a period, in
// fixed lines:
//   mirvolt: repeated N more times: <line>         ("1 more time" for one)
//   mirvolt: N lines of standard error were dropped over its budget   ("1 line ... was")
// Pure: the caller says what time it is, and writes the lines out.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvolt::core {

/// The line that says how many lines of standard error were dropped and why ("over its budget",
/// "while it was not being read").
[[nodiscard]] std::string droppedErrorLinesReport(std::size_t dropped, std::string_view why);

/// The bounds of what reaches the real standard error.
struct ErrorLineLimits {
  std::size_t burstBytes = 64 * 1024;      ///< what may be shown at once after a quiet while
  std::size_t bytesPerSecond = 16 * 1024;  ///< what the budget regains each second
  std::size_t longestLine = 4096;          ///< a longer run without a newline is cut into lines
  std::size_t recentLines = 16;            ///< distinct lines remembered to count their repeats
  std::chrono::milliseconds period{
      1000};                            ///< how often counts are shown, how long a line is recent
  std::size_t shownBeforeCounting = 3;  ///< times a recent line is shown before repeats count
};

class ErrorLineFilter {
 public:
  using Time = std::chrono::milliseconds;  ///< since any fixed start, never going back

  explicit ErrorLineFilter(ErrorLineLimits limits = {});

  /// Bytes written to standard error, read at `now`: the lines to show, in order, without
  /// their newlines. A line shown `shownBeforeCounting` times while recent (seen within the last
  /// period) is counted instead.
  std::vector<std::string> feed(std::string_view bytes, Time now);
  /// Time has passed: the counts that have become due by `now`.
  std::vector<std::string> tick(Time now);
  /// When tick has something to show next; nothing while no count waits.
  [[nodiscard]] std::optional<Time> nextTick() const;
  /// The program ends: the unfinished line and every count that waits, due or not.
  std::vector<std::string> finish(Time now);

 private:
  struct Recent {
    std::string text;
    std::size_t repeats = 0;  // seen again since it was last shown or counted in a line
    Time lastSeen{};
    std::size_t shown = 1;  // times shown as itself since it became recent
  };

  void takeLine(std::string_view line, Time now, std::vector<std::string>& out);
  void show(std::string line, std::size_t represents, Time now, std::vector<std::string>& out);
  void refill(Time now);
  void showCounts(Time now, std::vector<std::string>& out);
  void countLater(Time now);

  ErrorLineLimits limits_;
  std::string partial_;  // bytes after the last newline
  std::vector<Recent> recent_;
  std::size_t dropped_ = 0;        // lines not shown since the last report
  std::size_t budget_;             // in thousandths of a byte, so a refill loses nothing
  Time refilled_{};                // when the budget was last brought up to date
  std::optional<Time> countsDue_;  // when the waiting counts are to be shown
};

}  // namespace mirvolt::core
