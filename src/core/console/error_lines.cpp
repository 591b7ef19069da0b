/*
 * Cuts incoming bytes into lines and settles for each whether it is shown, counted as a repeat or
 * dropped. feed and finish pass finished lines to takeLine, which looks them up in recent_; lines
 * and repeat counts then go through show, which charges the byte budget. Whatever has to wait arms
 * one deadline, countsDue_, and the first tick or feed at or after it shows the counts, so a
 * caller should sleep no longer than nextTick says.
 */
#include "core/console/error_lines.hpp"

#include <algorithm>
#include <utility>

#include "core/product.hpp"

namespace mirvolt::core {
namespace {

std::string repeatedLine(const std::string& text, std::size_t repeats) {
  return std::string(product::kProgramName) + ": repeated " + std::to_string(repeats) +
         (repeats == 1 ? " more time: " : " more times: ") + text;
}

}  // namespace

std::string droppedErrorLinesReport(std::size_t dropped, std::string_view why) {
  return std::string(product::kProgramName) + ": " + std::to_string(dropped) +
         (dropped == 1 ? " line of standard error was" : " lines of standard error were") +
         " dropped " + std::string(why);
}

ErrorLineFilter::ErrorLineFilter(ErrorLineLimits limits)
    : limits_(limits), budget_(limits.burstBytes * 1000) {}

std::vector<std::string> ErrorLineFilter::feed(std::string_view bytes, Time now) {
  std::vector<std::string> out = tick(now);
  while (!bytes.empty()) {
    const std::size_t room = limits_.longestLine - std::min(partial_.size(), limits_.longestLine);
    // Looks one byte past the room, so that a line of exactly longestLine bytes ends at its own
    // newline: with 4096, a newline at index 4096 is found and no empty line follows.
    const std::size_t newline = bytes.substr(0, room + 1).find('\n');
    if (newline == std::string_view::npos && bytes.size() <= room) {
      partial_.append(bytes);
      break;
    }
    const std::size_t end = newline == std::string_view::npos ? room : newline;
    partial_.append(bytes.substr(0, end));
    takeLine(partial_, now, out);
    partial_.clear();
    bytes.remove_prefix(newline == std::string_view::npos ? end : end + 1);
  }
  return out;
}

std::vector<std::string> ErrorLineFilter::tick(Time now) {
  std::vector<std::string> out;
  refill(now);
  if (countsDue_ && now >= *countsDue_) showCounts(now, out);
  return out;
}

std::optional<ErrorLineFilter::Time> ErrorLineFilter::nextTick() const { return countsDue_; }

std::vector<std::string> ErrorLineFilter::finish(Time now) {
  std::vector<std::string> out;
  refill(now);
  if (!partial_.empty()) {
    takeLine(partial_, now, out);
    partial_.clear();
  }
  showCounts(now, out);
  return out;
}

void ErrorLineFilter::takeLine(std::string_view line, Time now, std::vector<std::string>& out) {
  // A line is recent while it was seen within the period or its repeats still wait to be shown.
  std::erase_if(recent_, [&](const Recent& r) {
    return r.repeats == 0 && now - r.lastSeen >= limits_.period;
  });
  const auto same =
      std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.text == line; });
  // By default the first sighting and two more are shown and the fourth is counted. Showing the
  // counts does not reset shown, so a line that keeps coming stays counted.
  if (same != recent_.end() && same->repeats == 0 && same->shown < limits_.shownBeforeCounting) {
    ++same->shown;
    same->lastSeen = now;
    show(std::string(line), 1, now, out);
    return;
  }
  if (same != recent_.end()) {
    ++same->repeats;
    same->lastSeen = now;
    countLater(now);
    return;
  }
  if (!recent_.empty() && recent_.size() >= limits_.recentLines) {
    // Room for the new line: the longest unseen goes, preferably one with no repeats to show.
    const auto older = [](const Recent& a, const Recent& b) {
      if ((a.repeats == 0) != (b.repeats == 0)) return a.repeats == 0;
      return a.lastSeen < b.lastSeen;
    };
    const auto gone = std::min_element(recent_.begin(), recent_.end(), older);
    // The count is shown now, before its time, as erasing the entry would lose it.
    if (gone->repeats > 0) show(repeatedLine(gone->text, gone->repeats), gone->repeats, now, out);
    recent_.erase(gone);
  }
  if (limits_.recentLines > 0) recent_.push_back({std::string(line), 0, now, 1});
  show(std::string(line), 1, now, out);
}

// A line that does not fit is dropped whole and costs nothing. A repeat count of 7 that does not
// fit adds 7 to dropped_, not 1.
void ErrorLineFilter::show(std::string line, std::size_t represents, Time now,
                           std::vector<std::string>& out) {
  const std::size_t cost = (line.size() + 1) * 1000;
  if (budget_ < cost) {
    dropped_ += represents;
    countLater(now);
    return;
  }
  budget_ -= cost;
  out.push_back(std::move(line));
}

void ErrorLineFilter::refill(Time now) {
  if (now > refilled_) {
    // Milliseconds times bytes per second gives thousandths of a byte: 10 ms at 16384 adds
    // 163,840, or 163.84 bytes.
    const auto gained =
        static_cast<std::size_t>((now - refilled_).count()) * limits_.bytesPerSecond;
    budget_ = std::min(limits_.burstBytes * 1000, budget_ + gained);
  }
  refilled_ = std::max(refilled_, now);
}

void ErrorLineFilter::showCounts(Time now, std::vector<std::string>& out) {
  for (Recent& r : recent_) {
    if (r.repeats == 0) continue;
    show(repeatedLine(r.text, r.repeats), r.repeats, now, out);
    // Cleared even when the budget refused the line: its repeats are then in dropped_, which is
    // reported below in this same call.
    r.repeats = 0;
  }
  // The report of what was dropped is shown whatever the budget: it is one line a period.
  if (dropped_ > 0)
    out.push_back(droppedErrorLinesReport(std::exchange(dropped_, 0), "over its budget"));
  countsDue_.reset();
}

void ErrorLineFilter::countLater(Time now) {
  // Only the first waiting count sets the deadline; moving it with each new one would put the
  // counts off for as long as a flood lasts.
  if (!countsDue_) countsDue_ = now + limits_.period;
}

}  // namespace mirvolt::core
