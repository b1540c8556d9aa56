#include "compiler/ScanTextBlock.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "compiler/FinishIndex.h"
#include "compiler/MixedFormationCodes.h"
#include "compiler/OrderBuckets.h"
#include "compiler/ParallelScan.h"
#include "compiler/ScanLines.h"
#include "compiler/ScanProgress.h"
#include "format/CodeTableLayout.h"
#include "source/EntryLines.h"

namespace mbgen {
namespace {

// Files each entry straight into the model's buckets as it is read: one thread.
class GrowingFiler {
 public:
  GrowingFiler(Tmbstruct& model, ConversionHost& host, ReleaseBehind release)
      : model_(model), columns_(model.KeyCount + 1u), progress_(host), release_(release) {}

  // The pages behind go, unless the lines may have to be read again to log the buckets of
  // their entries: while that can still be, a page already given back is read again.
  void reached(std::size_t position) {
    if (!model_.PendingList || !EntryNumbersMayBeNeeded(model_.EntryCount, everyCodeShort_))
      release_.reached(position);
  }

  void formation(std::uint32_t slot, std::u16string_view text, std::u16string_view code,
                 bool second, std::size_t lineStart) {
    char16_t* row = &model_.FormationCode(slot, 0);
    for (std::size_t i = 0; i < text.size(); ++i) row[i + 1] = text[i];
    SingleLineLog::Apply(singleLines_.next(slot, text, code, second), model_.SingleCharacterLines,
                         lineStart);
  }

  void file(std::uint32_t first, std::uint32_t second, std::u16string_view code,
            std::u16string_view word) {
    const std::uint32_t bucket = first * columns_ + second;
    char16_t* record = model_.BucketData[bucket].grow(2 + code.size() + word.size());
    *record++ = static_cast<char16_t>(code.size());
    record = std::copy(code.begin(), code.end(), record);
    *record++ = static_cast<char16_t>(word.size());
    std::copy(word.begin(), word.end(), record);
    ++model_.EntryCount;
    everyCodeShort_ = everyCodeShort_ && CodeOrdersWithoutNumbers(code);
    // Column 0 of a row counts every entry of the row; a bucket with a second key counts
    // its own.
    ++model_.BucketCounts[std::size_t{first} * columns_];
    if (second != 0) ++model_.BucketCounts[bucket];
    progress_.step();
  }

  // Whether every code filed orders without the entry numbers (CodeOrdersWithoutNumbers).
  bool everyCodeShort() const { return everyCodeShort_; }

 private:
  Tmbstruct& model_;
  std::uint32_t columns_;
  ScanProgress progress_;
  ReleaseBehind release_;
  SingleLineLog singleLines_;
  bool everyCodeShort_ = true;
};

// Logs the bucket of each entry, in file order, and nothing else: the second reading of
// one thread, for a source whose order may need the entry numbers.
class LoggingFiler {
 public:
  LoggingFiler(std::vector<std::uint16_t>& log, std::uint32_t columns, ReleaseBehind release)
      : log_(log), columns_(columns), release_(release) {}
  void reached(std::size_t position) { release_.reached(position); }
  void formation(std::uint32_t, std::u16string_view, std::u16string_view, bool, std::size_t) {}
  void file(std::uint32_t first, std::uint32_t second, std::u16string_view, std::u16string_view) {
    log_.push_back(static_cast<std::uint16_t>(first * columns_ + second));
  }

 private:
  std::vector<std::uint16_t>& log_;
  std::uint32_t columns_;
  ReleaseBehind release_;
};

// Gives every bucket room for twice its share of the text block, so that the buckets
// of a large source rarely move while they fill. Room that is never used costs address
// space only, not memory.
void ReserveBuckets(Tmbstruct& model, std::size_t textUnits) {
  const std::size_t buckets = model.BucketData.size();
  if (buckets <= 1 || textUnits < (1u << 16)) return;
  const std::size_t share = 2 * textUnits / (buckets - 1);
  for (std::size_t b = 0; b < buckets; ++b) model.BucketData[b].reserve(share);
  // A line of a single character takes at least four units (character, code, CR LF), and
  // logs at most one number: the log never moves, so no old room is copied and freed.
  model.SingleCharacterLines.reserve(textUnits / 4);
}

LineRun ScanOnOneThread(std::u16string_view units, std::size_t start, const EntryRules& rules,
                        Tmbstruct& model, ConversionHost& host, ReleasableSource* source) {
  ReserveBuckets(model, start < units.size() ? units.size() - start : 0);
  const std::uint32_t entriesBefore = model.EntryCount;
  GrowingFiler filer(model, host, ReleaseBehind(source, start));
  auto check = [&host] { return host.terminated() ? RunCheck::Terminated : RunCheck::GoOn; };
  LineRun run = ScanLines(units, start, SIZE_MAX, rules, 0, check, filer);
  // The entry log, two bytes an entry, is made only where the order may need it: only
  // the end tells, so the lines are read a second time, stopping where the first reading
  // stopped.
  if (model.PendingList && run.end != LineRun::End::Terminated &&
      EntryNumbersMayBeNeeded(model.EntryCount, filer.everyCodeShort())) {
    std::vector<std::uint16_t>& log = model.PendingList->bucketOfEntry;
    const std::size_t logBefore = log.size();
    log.reserve(logBefore + (model.EntryCount - entriesBefore));
    // Pages given back before the log was known to be needed are read again.
    if (source != nullptr) source->restore();
    LoggingFiler logging(log, model.KeyCount + 1u, ReleaseBehind(source, start));
    LineRun second = ScanLines(units, start, SIZE_MAX, rules, 0, check, logging);
    if (second.end == LineRun::End::Terminated) {
      log.resize(logBefore);
      return second;
    }
    if (second.entries != run.entries) {
      throw std::logic_error("the text block read differently the second time");
    }
  }
  return run;
}

EntryRules RulesOf(const TSourceSettings& settings, const Tmbstruct& model) {
  return {&settings.KeyIndexMap, model.KeyCount, model.MaxCodes,
          layout::MaxEntrySectionSize(model.Sections[layout::kEntrySection].Offset)};
}

ScanResult Scan(std::u16string_view units, ReleasableSource* source,
                const TSourceSettings& settings, Tmbstruct& model, ConversionHost& host,
                const Jobs& jobs, MixedCheck mixed) {
  if (settings.TextStart < 0) throw Error("the start of the text block is not valid");
  const std::size_t start = static_cast<std::size_t>(settings.TextStart);
  const std::size_t firstLine = LineNumberAt(units, start);
  const EntryRules rules = RulesOf(settings, model);

  ScanResult result;
  if (host.terminated()) {
    result.end = ScanResult::End::Terminated;
    return result;
  }
  const std::size_t textUnits = start < units.size() ? units.size() - start : 0;
  std::optional<LineRun> run;
  if (jobs.threadsFor(textUnits) > 1) {
    run = ScanInParallel(units, start, rules, model, host, jobs.threadsFor(textUnits), source);
  }
  if (!run) run = ScanOnOneThread(units, start, rules, model, host, source);

  const std::size_t problemLine = firstLine + run->problem.lineIndex;
  switch (run->end) {
    case LineRun::End::EndOfData:
    case LineRun::End::Abandoned:  // only a piece of several is ever abandoned
      break;
    case LineRun::End::Terminated:
      result.end = ScanResult::End::Terminated;
      break;
    case LineRun::End::Problem:
      if (run->problem.kind != LineProblem::Kind::KeyError) {
        throw LineError(problemLine, run->problem.reason);
      }
      // The message as it stands, then where and why, for a user who has to find the line.
      host.showMessage(run->problem.message + u"\n" +
                       Utf16FromUtf8("line " + std::to_string(problemLine) + ": " +
                                     run->problem.reason +
                                     "; the table holds only the entries before this line"));
      result.end = ScanResult::End::KeyError;
      result.keyErrorMessage = std::move(run->problem.message);
      result.keyErrorSentence = std::move(run->problem.reason);
      result.keyErrorLine = problemLine;
      break;
  }
  result.droppedLines = run->droppedLines;
  result.cutLines = run->cutLines;
  if (result.end == ScanResult::End::EndOfData && run->lines != 0 && !run->lastEnded) {
    result.unendedLine = firstLine + run->lines - 1;
    if (run->position < units.size()) result.unreadLastUnit = units[run->position];
  }
  result.stoppedAt = run->position;
  // The scan has read the source for the last time: what is left of it goes too.
  if (source != nullptr) source->release(0, units.size());
  // Checked after every scan, on any number of threads, so that one thread and many tell
  // the same characters.
  if (mixed == MixedCheck::AtTheEnd) {
    if (result.end != ScanResult::End::Terminated) {
      result.mixedFormationCodes =
          FindMixedFormationCodes(model, units, rules, jobs.threads, source);
    }
    model.SingleCharacterLines = {};
  }
  FinishIndex(model);
  return result;
}

}  // namespace

ScanResult ScanTextBlock(std::u16string_view units, const TSourceSettings& settings,
                         Tmbstruct& model, ConversionHost& host, const Jobs& jobs,
                         MixedCheck mixed) {
  return Scan(units, nullptr, settings, model, host, jobs, mixed);
}

ScanResult ScanTextBlock(ReleasableSource& source, const TSourceSettings& settings,
                         Tmbstruct& model, ConversionHost& host, const Jobs& jobs,
                         MixedCheck mixed) {
  return Scan(source.units(), &source, settings, model, host, jobs, mixed);
}

MixedFormationCodes CheckMixedFormationCodes(const Tmbstruct& model, std::u16string_view units,
                                             const TSourceSettings& settings, const Jobs& jobs,
                                             const ReleasableSource* source) {
  return FindMixedFormationCodes(model, units, RulesOf(settings, model), jobs.threads, source);
}

void PrintTo(const ScanResult& r, std::ostream* out) {
  static const char* const ends[] = {"EndOfData", "Terminated", "KeyError"};
  *out << "{end " << ends[static_cast<int>(r.end)] << ", key error at line " << r.keyErrorLine
       << " '" << Printable(r.keyErrorMessage, 80) << "' (" << r.keyErrorSentence << "), "
       << r.droppedLines << " dropped, " << r.cutLines << " cut, unended line " << r.unendedLine
       << ", unread last unit ";
  if (r.unreadLastUnit) {
    *out << Quoted(*r.unreadLastUnit);
  } else {
    *out << "none";
  }
  *out << ", stopped at unit " << r.stoppedAt << ", " << r.mixedFormationCodes.count
       << " mixed word-formation codes";
  if (r.mixedFormationCodes.first) {
    *out << " (" << MixedFormationCodeText(*r.mixedFormationCodes.first) << ")";
  }
  *out << "}";
}

}  // namespace mbgen
