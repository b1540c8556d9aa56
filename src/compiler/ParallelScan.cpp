#include "compiler/ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/LargeBlock.h"
#include "base/ParallelFor.h"
#include "compiler/MixedFormationCodes.h"
#include "compiler/OrderBuckets.h"
#include "compiler/PieceFormationCodes.h"
#include "compiler/ScanProgress.h"
#include "source/LineStarts.h"

namespace mbgen {
namespace {

// The first reading of a piece: how many units and records it gives every bucket.
struct PieceMeasure {
  std::vector<std::uint64_t> units;
  std::vector<std::uint32_t> records;
  std::size_t singleLines = 0;  // the numbers its lines of single characters log
  bool everyCodeShort = true;   // every code orders without the entry numbers
  LineRun run;
};

class CountingFiler {
 public:
  CountingFiler(PieceMeasure& measure, std::size_t buckets, std::uint32_t columns)
      : measure_(measure), columns_(columns) {
    // A piece may be measured again (lastPieceNeeded): every figure starts anew.
    measure_.units.assign(buckets, 0);
    measure_.records.assign(buckets, 0);
    measure_.singleLines = 0;
    measure_.everyCodeShort = true;
  }
  void formation(std::uint32_t slot, std::u16string_view text, std::u16string_view code,
                 bool second, std::size_t) {
    measure_.singleLines += SingleLineLog::UnitsOf(singleLines_.next(slot, text, code, second));
  }
  void file(std::uint32_t first, std::uint32_t second, std::u16string_view code,
            std::u16string_view word) {
    const std::uint32_t bucket = first * columns_ + second;
    measure_.units[bucket] += 2 + code.size() + word.size();
    ++measure_.records[bucket];
    measure_.everyCodeShort = measure_.everyCodeShort && CodeOrdersWithoutNumbers(code);
  }

 private:
  PieceMeasure& measure_;
  std::uint32_t columns_;
  SingleLineLog singleLines_;
};

// The second reading of a piece: each record goes to the room measured for it, each
// formation code to the table that all pieces share.
class PlacingFiler {
 public:
  PlacingFiler(std::vector<char16_t*>& at, const std::vector<char16_t*>& end, std::uint16_t* log,
               PieceFormationCodes& formation, std::uint32_t* singleAt,
               const std::uint32_t* singleEnd, std::size_t piece, std::uint32_t columns,
               ConversionHost& host, ReleaseBehind release)
      : at_(at),
        end_(end),
        log_(log),
        formation_(formation),
        singleAt_(singleAt),
        singleEnd_(singleEnd),
        piece_(piece),
        columns_(columns),
        progress_(host),
        release_(release) {}

  // This is the last reading of the piece: its pages are given back behind it.
  void reached(std::size_t position) { release_.reached(position); }

  void formation(std::uint32_t slot, std::u16string_view text, std::u16string_view code,
                 bool second, std::size_t lineStart) {
    formation_.set(piece_, slot, text);
    const SingleLineLog::Step step = singleLines_.next(slot, text, code, second);
    if (static_cast<std::size_t>(singleEnd_ - singleAt_) < SingleLineLog::UnitsOf(step)) {
      throw std::logic_error("a piece of the text block read differently the second time");
    }
    SingleLineLog::Apply(step, singleAt_, lineStart);
  }

  void file(std::uint32_t first, std::uint32_t second, std::u16string_view code,
            std::u16string_view word) {
    const std::uint32_t bucket = first * columns_ + second;
    char16_t*& record = at_[bucket];
    // The first reading measured this room; a record that does not fit would mean the two
    // readings differ.
    if (static_cast<std::size_t>(end_[bucket] - record) < 2 + code.size() + word.size()) {
      throw std::logic_error("a piece of the text block read differently the second time");
    }
    *record++ = static_cast<char16_t>(code.size());
    record = std::copy(code.begin(), code.end(), record);
    *record++ = static_cast<char16_t>(word.size());
    record = std::copy(word.begin(), word.end(), record);
    if (log_ != nullptr) *log_++ = static_cast<std::uint16_t>(bucket);
    progress_.step();
  }

 private:
  std::vector<char16_t*>& at_;
  const std::vector<char16_t*>& end_;
  std::uint16_t* log_;
  PieceFormationCodes& formation_;
  std::uint32_t* singleAt_;
  const std::uint32_t* singleEnd_;
  SingleLineLog singleLines_;
  std::size_t piece_;
  std::uint32_t columns_;
  ScanProgress progress_;
  ReleaseBehind release_;
};

std::u16string_view PieceOf(std::u16string_view units, const std::vector<std::size_t>& bounds,
                            std::size_t piece) {
  // A piece ends after the CR LF of its last line, so reading it on its own reads that
  // line as the whole text would.
  return units.substr(0, bounds[piece + 1]);
}

class ParallelScanner {
 public:
  ParallelScanner(std::u16string_view units, std::vector<std::size_t> bounds,
                  const EntryRules& rules, Tmbstruct& model, ConversionHost& host,
                  std::size_t threads, ReleasableSource* source)
      : units_(units),
        bounds_(std::move(bounds)),
        pieces_(bounds_.size() - 1),
        rules_(rules),
        model_(model),
        host_(host),
        threads_(threads),
        source_(source),
        columns_(model.KeyCount + 1u),
        measures_(pieces_) {}

  LineRun run() {
    measureAll();
    LineRun whole;
    const std::size_t last = lastPieceNeeded();
    for (std::size_t k = 0; k <= last; ++k) {
      if (measures_[k].run.end == LineRun::End::Terminated || host_.terminated()) {
        whole.end = LineRun::End::Terminated;
        whole.position = measures_[k].run.position;
        return whole;
      }
    }
    placeAll(last);
    if (host_.terminated()) {
      // Some of the room may be unwritten: give it back, so that the model holds only
      // whole records.
      for (std::size_t b = 0; b < model_.BucketData.size(); ++b) {
        model_.BucketData[b].resize(bucketsBefore_[b]);
      }
      if (model_.PendingList) model_.PendingList->bucketOfEntry.resize(logBefore_);
      whole.end = LineRun::End::Terminated;
      return whole;
    }
    countAndSetFormationCodes(last);

    for (std::size_t k = 0; k <= last; ++k) {
      const LineRun& run = measures_[k].run;
      if (k == last && run.end == LineRun::End::Problem) {
        whole.problem = run.problem;
        whole.problem.lineIndex += whole.lines;
        whole.end = LineRun::End::Problem;
      }
      whole.lines += run.lines;
      whole.entries += run.entries;
      whole.entryBytes += run.entryBytes;
      whole.droppedLines += run.droppedLines;
      whole.cutLines += run.cutLines;
      whole.lastEnded = run.lastEnded;  // every piece but the last ends with a line end
      whole.position = run.position;
    }
    return whole;
  }

 private:
  // The first reading, every piece at once. A piece that meets a problem line tells the
  // pieces after it, which stop: nothing after that line is filed.
  void measureAll() {
    ParallelFor(threads_, pieces_, [this](std::size_t k) { measure(k, 0); });
  }

  void measure(std::size_t k, std::uint64_t bytesBefore) {
    PieceMeasure& m = measures_[k];
    CountingFiler filer(m, model_.BucketData.size(), columns_);
    auto check = [this, k] {
      if (host_.terminated()) return RunCheck::Terminated;
      if (firstProblem_.load(std::memory_order_relaxed) < k) return RunCheck::Abandoned;
      return RunCheck::GoOn;
    };
    m.run = ScanLines(PieceOf(units_, bounds_, k), bounds_[k], SIZE_MAX, rules_, bytesBefore, check,
                      filer);
    if (m.run.end == LineRun::End::Problem) {
      std::size_t seen = firstProblem_.load(std::memory_order_relaxed);
      while (k < seen && !firstProblem_.compare_exchange_weak(seen, k)) {
      }
    }
  }

  // The last piece whose entries count: the first that stopped at a problem line, or at
  // the room of the entry section, which only the sizes of all pieces before it tell.
  std::size_t lastPieceNeeded() {
    std::size_t last = pieces_ - 1;
    for (std::size_t k = 0; k < pieces_; ++k) {
      if (measures_[k].run.end != LineRun::End::EndOfData) {
        last = k;
        break;
      }
    }
    std::uint64_t bytes = 0;
    for (std::size_t k = 0; k <= last; ++k) {
      if (bytes + measures_[k].run.entryBytes > rules_.maxEntryBytes) {
        // Read this piece again knowing what comes before it: it stops at the line that
        // no longer fits (or at a termination request).
        measure(k, bytes);
        if (measures_[k].run.end != LineRun::End::EndOfData) return k;
      }
      bytes += measures_[k].run.entryBytes;
    }
    return last;
  }

  // Where the second reading of each piece writes.
  struct Places {
    // By piece, then by bucket: the stretch of the bucket's room measured for the piece.
    std::vector<std::vector<char16_t*>> at, end;
    // By piece: its stretch of the entry log; null for a sorted source.
    std::vector<std::uint16_t*> logAt;
    // Piece k logs its lines of single characters from singleAt[k] to singleAt[k + 1].
    std::vector<std::uint32_t*> singleAt;
  };

  // The room of every bucket and of the entry log, then the second reading of every
  // piece into its place in them.
  void placeAll(std::size_t last) {
    Places places;
    makeBucketRoom(last, places);
    makeLogRoom(last, places);
    makeSingleLineRoom(last, places);
    readAgain(last, places);
  }

  // Grows the log of the lines of single characters by what the pieces up to `last`
  // measured, one stretch a piece, in piece order.
  void makeSingleLineRoom(std::size_t last, Places& places) {
    std::vector<std::uint32_t>& single = model_.SingleCharacterLines;
    const std::size_t before = single.size();
    std::size_t lines = before;
    for (std::size_t k = 0; k <= last; ++k) lines += measures_[k].singleLines;
    single.resize(lines);
    places.singleAt.assign(last + 2, single.data() + before);
    for (std::size_t k = 0; k <= last; ++k)
      places.singleAt[k + 1] = places.singleAt[k] + measures_[k].singleLines;
  }

  // Grows every bucket by what the pieces up to `last` measured for it and cuts the new
  // room into one stretch a piece, in piece order.
  void makeBucketRoom(std::size_t last, Places& places) {
    const std::size_t buckets = model_.BucketData.size();
    places.at.assign(last + 1, std::vector<char16_t*>(buckets));
    places.end.assign(last + 1, std::vector<char16_t*>(buckets));
    bucketsBefore_.resize(buckets);
    std::vector<std::uint64_t> units(buckets, 0);
    std::uint64_t allUnits = 0;
    bool empty = true;
    for (std::size_t b = 0; b < buckets; ++b) {
      bucketsBefore_[b] = model_.BucketData[b].size();
      empty = empty && bucketsBefore_[b] == 0;
      for (std::size_t k = 0; k <= last; ++k) units[b] += measures_[k].units[b];
      allUnits += units[b];
    }
    // Empty buckets of a large source share one block, which is filled with far fewer
    // page faults than many small ones. Every piece writes into every bucket at once, so
    // huge pages hold the whole block from the start: a block of some tens of megabytes
    // takes them (fewer faults, the source and the block together still a little over
    // twice the source), a larger one small pages, which take memory as the records come
    // while the source's pages go.
    char16_t* shared = nullptr;
    if (empty && allUnits >= kLargeBlockFrom / sizeof(char16_t)) {
      const std::size_t bytes = static_cast<std::size_t>(allUnits) * sizeof(char16_t);
      constexpr std::size_t kSmallPagesFrom = std::size_t{32} << 20;
      shared = static_cast<char16_t*>(AllocateLargeBlock(
          bytes, bytes < kSmallPagesFrom ? BlockPages::Huge : BlockPages::Small));
      model_.BucketRoom.reset(shared, [bytes](void* block) { FreeLargeBlock(block, bytes); });
    }
    for (std::size_t b = 0; b < buckets; ++b) {
      UnitBuffer& bucket = model_.BucketData[b];
      char16_t* room;
      if (shared != nullptr) {
        room = shared;
        bucket.useRoom(shared, static_cast<std::size_t>(units[b]));
        shared += units[b];
      } else {
        room = bucket.grow(static_cast<std::size_t>(units[b]));
      }
      for (std::size_t k = 0; k <= last; ++k) {
        places.at[k][b] = room;
        room += measures_[k].units[b];
        places.end[k][b] = room;
      }
    }
  }

  // Grows the entry log of an unsorted source by the entries of the pieces up to `last`,
  // one stretch a piece, in piece order; where the order cannot need the entry numbers,
  // there is no log (two bytes an entry), as on one thread.
  void makeLogRoom(std::size_t last, Places& places) {
    places.logAt.assign(last + 1, nullptr);
    if (!model_.PendingList) return;
    std::vector<std::uint16_t>& log = model_.PendingList->bucketOfEntry;
    logBefore_ = log.size();
    std::size_t entries = log.size();
    std::uint64_t allEntries = model_.EntryCount;
    bool everyCodeShort = true;
    for (std::size_t k = 0; k <= last; ++k) {
      entries += measures_[k].run.entries;
      allEntries += measures_[k].run.entries;
      everyCodeShort = everyCodeShort && measures_[k].everyCodeShort;
    }
    if (!EntryNumbersMayBeNeeded(allEntries, everyCodeShort)) return;
    std::size_t next = log.size();
    log.resize(entries);
    for (std::size_t k = 0; k <= last; ++k) {
      places.logAt[k] = log.data() + next;
      next += measures_[k].run.entries;
    }
  }

  // The second reading, every piece at once, each up to the line its first reading
  // stopped at: it must fill its places exactly.
  void readAgain(std::size_t last, Places& places) {
    formation_ = std::make_unique<PieceFormationCodes>(rules_.maxCodes, last + 1);
    ParallelFor(threads_, last + 1, [&](std::size_t k) {
      const LineRun& first = measures_[k].run;
      PlacingFiler filer(places.at[k], places.end[k], places.logAt[k], *formation_,
                         places.singleAt[k], places.singleAt[k + 1], k, columns_, host_,
                         ReleaseBehind(source_, bounds_[k]));
      auto check = [this] { return host_.terminated() ? RunCheck::Terminated : RunCheck::GoOn; };
      const std::size_t stopAt =
          first.end == LineRun::End::Problem ? first.problem.lineStart : SIZE_MAX;
      const LineRun second =
          ScanLines(PieceOf(units_, bounds_, k), bounds_[k], stopAt, rules_, 0, check, filer);
      if (second.end == LineRun::End::Terminated) return;
      if (second.entries != first.entries || places.at[k] != places.end[k]) {
        throw std::logic_error("a piece of the text block read differently the second time");
      }
    });
  }

  // The counts of the buckets and the formation codes the pieces left.
  void countAndSetFormationCodes(std::size_t last) {
    for (std::size_t k = 0; k <= last; ++k) {
      const PieceMeasure& m = measures_[k];
      model_.EntryCount += m.run.entries;
      for (std::size_t first = 1; first < columns_; ++first) {
        for (std::size_t second = 0; second < columns_; ++second) {
          const std::uint32_t records = m.records[first * columns_ + second];
          // Column 0 of a row counts every entry of the row; a bucket with a second key
          // counts its own.
          model_.BucketCounts[first * columns_] += records;
          if (second != 0) model_.BucketCounts[first * columns_ + second] += records;
        }
      }
    }
    // In ranges of slots at once, each laying every piece's rows in piece order.
    constexpr std::size_t kRanges = 16;
    constexpr std::size_t kSlots = layout::kSlotCount;
    ParallelFor(threads_, kRanges, [&](std::size_t r) {
      formation_->applyTo(model_, 1 + kSlots * r / kRanges, 1 + kSlots * (r + 1) / kRanges);
    });
  }

  std::u16string_view units_;
  std::vector<std::size_t> bounds_;
  std::size_t pieces_;
  const EntryRules& rules_;
  Tmbstruct& model_;
  ConversionHost& host_;
  std::size_t threads_;
  ReleasableSource* source_;
  std::uint32_t columns_;
  std::vector<PieceMeasure> measures_;
  std::unique_ptr<PieceFormationCodes> formation_;
  std::vector<std::size_t> bucketsBefore_;
  std::size_t logBefore_ = 0;
  std::atomic<std::size_t> firstProblem_{SIZE_MAX};
};

}  // namespace

std::optional<LineRun> ScanInParallel(std::u16string_view units, std::size_t start,
                                      const EntryRules& rules, Tmbstruct& model,
                                      ConversionHost& host, std::size_t threads,
                                      ReleasableSource* source) {
  std::vector<std::size_t> bounds =
      SplitAtLineStarts(units, start, std::min(threads, PieceFormationCodes::kMaxPieces));
  if (bounds.size() <= 2) return std::nullopt;
  return ParallelScanner(units, std::move(bounds), rules, model, host, threads, source).run();
}

}  // namespace mbgen
