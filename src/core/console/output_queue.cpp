/*
 * Keeps the lines in one string whose front part, up to written_, has already gone out: push
 * appends, and the writer takes bytes from pending and reports them through consumed.
 */
#include "core/console/output_queue.hpp"

#include <algorithm>
#include <utility>

#include "core/product.hpp"

namespace mirvolt::core {

bool OutputQueue::push(std::string_view line) {
  const std::size_t waiting = buffer_.size() - written_;
  // The extra byte is the newline: with a bound of 10 and 6 waiting, a line of 3 fits and one of 4
  // is dropped.
  if (line.size() + 1 > maxBytes_ - std::min(waiting, maxBytes_)) {
    ++dropped_;
    return false;
  }
  // Written bytes are let go once they are the larger part, so the buffer stays near the bound.
  if (written_ > 0 && written_ >= buffer_.size() / 2) {
    buffer_.erase(0, written_);
    written_ = 0;
  }
  buffer_.append(line);
  buffer_.push_back('\n');
  ++lines_;
  return true;
}

std::string_view OutputQueue::pending() const { return std::string_view(buffer_).substr(written_); }

void OutputQueue::consumed(std::size_t n) {
  const std::string_view done = pending().substr(0, n);
  // Only newlines lower the count, so a half-written line still counts as waiting and discard adds
  // it to the dropped ones.
  lines_ -= static_cast<std::size_t>(std::count(done.begin(), done.end(), '\n'));
  written_ += done.size();
  if (written_ == buffer_.size()) {
    buffer_.clear();
    written_ = 0;
  }
}

void OutputQueue::discard() {
  dropped_ += lines_;
  lines_ = 0;
  buffer_.clear();
  written_ = 0;
}

std::size_t OutputQueue::takeDropped() { return std::exchange(dropped_, 0); }

std::string droppedLinesReport(std::size_t dropped) {
  return std::string(product::kProgramName) + ": " + std::to_string(dropped) +
         (dropped == 1 ? " console line was" : " console lines were") +
         " dropped while standard output was not being read";
}

}  // namespace mirvolt::core
