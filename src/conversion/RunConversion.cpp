#include "conversion/RunConversion.h"

#include <ostream>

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
  return InputsFromDescription(Description(description), sorted);
}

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
  // its file gives back its pages as the scan passes them.
  if (inputs.sourceUnits) {
    const SourceUnits& units = *inputs.sourceUnits;
    scan = ScanTextBlock(std::u16string_view(units.data(), units.size()), inputs.settings, model,
                         host, jobs);
  } else {
    ReleasableSource source(inputs.sourcePath, jobs.threads, host.flag().get());
    if (host.terminated()) return result;
    scan = ScanTextBlock(source, inputs.settings, model, host, jobs);
  }
  if (host.terminated()) return result;

  AtomicFile output(inputs.outputPath);
  if (!WriteCodeTable(model, output, host, jobs)) return result;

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
  static const char* const outcomes[] = {"Complete", "KeyError", "Cancelled"};
  *out << "{" << outcomes[static_cast<int>(r.outcome)] << ", " << r.entryCount
       << " entries, entry section " << r.entrySectionSize << " bytes, key error at line "
       << r.keyErrorLine << " '" << Printable(r.keyErrorMessage, 80) << "' (" << r.keyErrorSentence
       << "), notes:";
  for (const SourceNote& note : r.notes) *out << " [line " << note.line << ": " << note.text << "]";
  *out << "}";
}

}  // namespace mbgen
