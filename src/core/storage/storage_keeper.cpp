#include "core/storage/storage_keeper.hpp"

namespace mirvolt::core::storage {
namespace {

constexpr std::size_t kDocumentsKept = 8;

}  // namespace

StorageKeeper::StorageKeeper(std::string origin, StorageMap saved)
    : origin_(std::move(origin)), saved_(std::move(saved)) {
  if (!saved_.empty()) restore_ = saved_;
}

bool& StorageKeeper::hadItems(const std::string& document) {
  for (auto& [id, had] : documents_)
    if (id == document) return had;
  if (documents_.size() == kDocumentsKept) documents_.pop_front();
  documents_.emplace_back(document, false);
  return documents_.back().second;
}

// An empty map is the one report that can destroy a sign-in, and two causes give it: the page
// emptied its storage (a sign-out), or the engine lost the run's storage (its network process
// ended and came back with none, since it keeps a cross-site frame's storage in memory). The
// page-side script cannot see the page's own calls, so the rule reads the sequence: an empty
// map replaces the saved items only from a document that has itself held items since it
// started, with the engine's storage still the one it started with (a document that sees its
// storage go away says so, and starts over as if new). A document that starts empty while the
// saved items are not empty found storage that was emptied before it ran, which no page does
// between two documents: that is the engine's loss, the saved items stay, and the next document
// restores them.
KeeperAnswer StorageKeeper::onReport(const PageReport& report) {
  KeeperAnswer answer;
  reported_ = true;
  bool& had = hadItems(report.document);
  const bool storageLost = report.kind == ReportKind::Lost ||
                           (report.kind == ReportKind::Start && report.items.empty() && !had &&
                            !saved_.empty() && !restore_);
  if (report.kind == ReportKind::Start && restore_) {
    // The first document has started: whatever it restored is the run's storage now.
    restore_.reset();
    answer.scriptChanged = true;
  }
  if (storageLost) {
    had = false;
    if (!saved_.empty() && !restore_) {
      restore_ = saved_;
      answer.scriptChanged = true;
    }
    return answer;
  }
  if (report.items.empty() && !had) return answer;
  if (!report.items.empty()) had = true;
  if (report.items == saved_) return answer;
  if (writing_ && writing_->second == report.items) return answer;
  std::string text = snapshotText(origin_, report.items);
  writing_.emplace(text, report.items);
  answer.write = std::move(text);
  return answer;
}

bool StorageKeeper::onWritten(bool written, const std::string& text) {
  if (!writing_ || writing_->first != text) return false;
  const bool changed = written && writing_->second != saved_;
  if (written) saved_ = std::move(writing_->second);
  writing_.reset();
  if (!changed || !restore_) return false;
  // A restore still to come brings back what is saved now, and nothing after a sign-out.
  if (saved_.empty())
    restore_.reset();
  else
    restore_ = saved_;
  return true;
}

}  // namespace mirvolt::core::storage
