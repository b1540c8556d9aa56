#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/InputFile.h"
#include "base/SourceUnits.h"

namespace mbgen {

// A source read whole, as LoadSourceUnits reads it, whose memory may be given back page
// by page once a scan has read it: a large regular file can read its units again. Every
// block of it has a fingerprint (a seeded hash) taken when it was first read, and a block
// read again must match it, so a file that has changed since is refused ("the source has
// changed while it was read"), never read as it now is. A stream, or a source of under
// kLargeBlockFrom bytes, is only held: release() does nothing.
class ReleasableSource {
 public:
  // Units a block of the fingerprints holds.
  static constexpr std::size_t kBlockUnits = std::size_t{1} << 15;  // 64 KiB

  // Reads the file (LoadSourceUnits' errors and `stop`).
  explicit ReleasableSource(const std::string& path, std::size_t threads = 1,
                            const std::atomic<bool>* stop = nullptr);
  ReleasableSource(const ReleasableSource&) = delete;
  ReleasableSource& operator=(const ReleasableSource&) = delete;

  std::u16string_view units() const { return {units_.data(), units_.size()}; }
  bool releasable() const { return file_.has_value(); }
  // Whether some page has been given back since the source was read or restored.
  bool released() const { return released_.load(std::memory_order_relaxed); }

  // Gives back the memory of the whole pages within units [from, to) (to the end of its
  // last page when `to` is the end); they read as zeros until restore(). Returns the unit
  // where the pages given back end (`from` when none). Threads may release ranges that do
  // not overlap at once.
  std::size_t release(std::size_t from, std::size_t to);
  // Every unit as first read, in place again. Throws Error when the file has changed.
  void restore();
  // Blocks [first, last) (the last may be short: it ends with the source) as first read,
  // from the file, into `into`, which has room for them. Throws Error when they are not
  // what was first read (the file has changed) or cannot be read.
  void readBlocks(std::size_t first, std::size_t last, char16_t* into) const;
  std::size_t blockCount() const { return fingerprints_.size(); }

 private:
  std::optional<InputFile> file_;
  SourceUnits units_;
  std::vector<std::uint64_t> fingerprints_;  // one a block, when releasable
  std::size_t threads_ = 1;
  std::atomic<bool> released_{false};
};

// Gives back the pages of a source as one reading moves on through [from, ...), a few
// megabytes at a time: what lies before the line it has reached is never read again by
// that reading. One a thread.
class ReleaseBehind {
 public:
  ReleaseBehind() = default;
  ReleaseBehind(ReleasableSource* source, std::size_t from)
      : source_(source != nullptr && source->releasable() ? source : nullptr),
        from_(from),
        next_(from + kStep) {}
  // The reading has reached unit `at`; nothing before it is read again.
  void reached(std::size_t at) {
    if (at < next_ || source_ == nullptr) return;
    from_ = source_->release(from_, at);
    next_ = at + kStep;
  }

 private:
  static constexpr std::size_t kStep = std::size_t{2} << 20;  // units: 4 MiB
  ReleasableSource* source_ = nullptr;
  std::size_t from_ = 0;
  std::size_t next_ = SIZE_MAX;
};

}  // namespace mbgen
