#include "conversion/RunConversion.h"

#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "base/Error.h"
#include "base/PhaseTexts.h"
#include "base/Printable.h"
#include "base/ReleasableSource.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "base/UsableCores.h"
#include "compiler/InitModel.h"
#include "compiler/ScanNotes.h"
#include "compiler/ScanTextBlock.h"
#include "writer/AtomicFile.h"
#include "writer/WriteCodeTable.h"

namespace mbgen {

ConversionInputs InputsFromDescription(const Description& description, bool sorted) {
  // Works on a copy, so the caller's description keeps its strings and units.
  return InputsFromDescription(Description(description), sorted);
}

// The jobs field is not set here and keeps its default of 0, which the run later turns into a
// thread count.
ConversionInputs InputsFromDescription(Description&& description, bool sorted) {
  ConversionInputs inputs;
  inputs.settings = description.settings;
  inputs.name = std::move(description.name);
  inputs.wildcard = std::move(description.wildcardText);
  inputs.sorted = sorted;
  inputs.sourcePath = std::move(description.sourcePath);
  inputs.outputPath = std::move(description.outputPath);
  inputs.sourceUnits = std::move(description.streamUnits);
  return inputs;
}

namespace {

// The table's file, put in place only once the check of mixed formation codes that runs
// beside the writing has ended: the sync, which mostly waits on the disk, and the check
// overlap, and a check that fails (the source has changed since it was read) leaves
// nothing at the output path. While the file syncs, `release` gives back what the
// writing no longer needs (the buckets, whose many small pages take a while to free).
class OutputAfterCheck final : public ByteSink {
 public:
  OutputAfterCheck(AtomicFile& file, std::future<MixedFormationCodes>& check,
                   MixedFormationCodes& checked, std::function<void()> release)
      : file_(file), check_(check), checked_(checked), release_(std::move(release)) {}
  void write(const char* data, std::size_t size) override { file_.write(data, size); }
  std::optional<std::uint64_t> reserve(std::uint64_t size) override { return file_.reserve(size); }
  void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    file_.writeAt(offset, data, size);
  }
  void commit() override {
    std::thread releasing;
    try {
      releasing = std::thread(release_);
    } catch (const std::system_error&) {
      release_();  // no thread: before the sync
    }
    struct Joined {
      std::thread& thread;
      ~Joined() {
        if (thread.joinable()) thread.join();
      }
    } joined{releasing};
    file_.sync();
    checked_ = check_.get();
    file_.commit();
  }

 private:
  AtomicFile& file_;
  std::future<MixedFormationCodes>& check_;
  MixedFormationCodes& checked_;
  std::function<void()> release_;
};

}  // namespace

void ResetProgress(ConversionHost& host) {
  host.setCount(0);
  host.setPhase(phase::kCompiling);
}

ConversionResult RunConversion(const ConversionInputs& inputs, ConversionHost& host) {
  ConversionResult result;
  if (host.terminated()) return result;
  // The faces refuse this before a run; here it is the last guard of the source.
  if (auto refusal = OutputIsAnInput(inputs.outputPath, {inputs.sourcePath})) throw Error(*refusal);

  Jobs jobs = inputs.jobs;
  if (jobs.threads == 0) jobs.threads = UsableCores();

  Tmbstruct model;
  InitModel(model, inputs.settings, inputs.name, inputs.wildcard, inputs.sorted);

  ScanResult scan;
  // The source is needed only while scanning; the model holds all it gives. One read from
  // its file gives back its pages as the scan passes them, and on several threads its
  // check of mixed formation codes, which reads the file again, runs beside the writing.
  std::optional<ReleasableSource> source;
  std::future<MixedFormationCodes> check;  // ends before the source goes
  if (inputs.sourceUnits) {
    const SourceUnits& units = *inputs.sourceUnits;
    scan = ScanTextBlock(std::u16string_view(units.data(), units.size()), inputs.settings, model,
                         host, jobs);
  } else {
    source.emplace(inputs.sourcePath, jobs.threads, host.flag().get());
    if (host.terminated()) return result;
    const bool beside = jobs.threads > 1 && source->releasable();
    scan = ScanTextBlock(*source, inputs.settings, model, host, jobs,
                         beside ? MixedCheck::Later : MixedCheck::AtTheEnd);
    if (beside && scan.end != ScanResult::End::Terminated) {
      auto task = [&model, &source, &inputs, &jobs] {
        return CheckMixedFormationCodes(model, source->units(), inputs.settings, jobs, &*source);
      };
      try {
        check = std::async(std::launch::async, task);
      } catch (const std::system_error&) {  // no thread: the check runs before the rename
        check = std::async(std::launch::deferred, task);
      }
    }
    if (!beside) source.reset();
  }
  if (host.terminated()) return result;

  AtomicFile output(inputs.outputPath);
  if (check.valid()) {
    // The check reads the formation codes and the log of the model, never its buckets.
    OutputAfterCheck checked(output, check, scan.mixedFormationCodes, [&model] {
      model.BucketData = {};
      model.BucketRoom.reset();
    });
    if (!WriteCodeTable(model, checked, host, jobs)) return result;
  } else if (!WriteCodeTable(model, output, host, jobs)) {
    return result;
  }

  result.outcome = scan.end == ScanResult::End::KeyError ? ConversionResult::Outcome::KeyError
                                                         : ConversionResult::Outcome::Complete;
  result.entryCount = model.EntryCount;
  result.entrySectionSize = model.Sections[layout::kEntrySection].Size;
  result.keyErrorMessage = std::move(scan.keyErrorMessage);
  result.keyErrorLine = scan.keyErrorLine;
  result.keyErrorSentence = std::move(scan.keyErrorSentence);
  result.notes = ScanNotes(scan, model.EntryCount);
  return result;
}

void PrintTo(const ConversionResult& r, std::ostream* out) {
  // Indexed by the enum's value, so the order must match Outcome.
  static const char* const outcomes[] = {"Complete", "KeyError", "Cancelled"};
  *out << "{" << outcomes[static_cast<int>(r.outcome)] << ", " << r.entryCount
       << " entries, entry section " << r.entrySectionSize << " bytes, key error at line "
       << r.keyErrorLine << " '" << Printable(r.keyErrorMessage, 80) << "' (" << r.keyErrorSentence
       << "), notes:";
  for (const SourceNote& note : r.notes) *out << " [line " << note.line << ": " << note.text << "]";
  *out << "}";
}

}  // namespace mbgen
