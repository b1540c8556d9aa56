#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "base/SourceNote.h"
#include "base/SourceUnits.h"
#include "source/Description.h"
#include "source/TSourceSettings.h"

namespace mbgen {

// Everything a run uses, copied when it starts, so that a new description read during
// the run changes nothing the run uses.
struct ConversionInputs {
  TSourceSettings settings;
  std::u16string name;
  std::u16string wildcard;
  bool sorted = false;
  std::string sourcePath;
  std::string outputPath;
  // The source already read whole (a stream, read once for its description); none: the
  // run reads sourcePath.
  std::shared_ptr<const SourceUnits> sourceUnits;
  // The threads the run may use; 0: one for every core the process may run on. The file
  // is the same for any number.
  Jobs jobs{0};
};

// The inputs a description gives, with the sorted flag the user chose.
ConversionInputs InputsFromDescription(const Description& description, bool sorted);
// The same, taking the values over from a description that is no longer needed.
ConversionInputs InputsFromDescription(Description&& description, bool sorted);

struct ConversionResult {
  enum class Outcome {
    Complete,   // the file is in place and the final status was shown
    KeyError,   // the scan stopped at a key error; the file holds the entries before it
    Cancelled,  // a termination request: nothing was written
  };
  Outcome outcome = Outcome::Cancelled;
  std::uint32_t entryCount = 0;
  std::uint32_t entrySectionSize = 0;
  std::u16string keyErrorMessage;
  std::size_t keyErrorLine = 0;
  std::string keyErrorSentence;  // why the key error line cannot be filed, in words
  // What the table lacks that the source seems to hold (lines dropped or cut, a last line
  // without CR LF, no entries at all), for a warning beside the result.
  std::vector<SourceNote> notes;

  friend bool operator==(const ConversionResult&, const ConversionResult&) = default;
};

// The result in words, for a test that finds two results differ.
void PrintTo(const ConversionResult& result, std::ostream* out);

// Sets the counter to 0 and the phase to "编译码表...", as a run is being prepared.
void ResetProgress(ConversionHost& host);

// One conversion: model initialisation, scan of the text block, writing of the file.
// Throws Error when it fails (the source cannot be read, the output cannot be written or
// is the source itself, an entry does not fit); nothing is left at the output path but what was
// there.
ConversionResult RunConversion(const ConversionInputs& inputs, ConversionHost& host);

}  // namespace mbgen
