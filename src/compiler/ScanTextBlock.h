#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "base/ReleasableSource.h"
#include "compiler/KeyErrors.h"
#include "compiler/MixedFormationCodes.h"
#include "compiler/Tmbstruct.h"
#include "source/TSourceSettings.h"

namespace mbgen {

struct ScanResult {
  enum class End { EndOfData, Terminated, KeyError };
  End end = End::EndOfData;
  std::u16string keyErrorMessage;  // word, code and message joined, as the message shows them
  std::size_t keyErrorLine = 0;    // line of the file, from 1, counting the description
  std::string keyErrorSentence;    // why, in words (UTF-8)

  // What becomes of lines that are not simply filed, counted for a one-line summary;
  // LintTextBlock names each of them.
  std::size_t droppedLines = 0;  // no word, no code, or a space before the code
  std::size_t cutLines = 0;      // filed with its word or code cut at 15 units
  // The data ended in a line without CR LF: its number, and the last unit of the file,
  // which is never read, when there is one.
  std::size_t unendedLine = 0;
  std::optional<char16_t> unreadLastUnit;
  // Characters whose stored word-formation code is none of their codes (LintTextBlock
  // names them all).
  MixedFormationCodes mixedFormationCodes;
  // The unit at which reading stopped: the end of the data, the line of the key error, or
  // where a termination request was seen.
  std::size_t stoppedAt = 0;

  friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

// The result in words, for a test that finds two results differ.
void PrintTo(const ScanResult& result, std::ostream* out);

// Kept name: the entry scanner. Files every entry of the text block, from settings.TextStart on,
// into the model and leaves the index complete; the result says where it stopped. A key error is
// shown through the host (its message, then on a line of its own the line number and why)
// and ends the scan with the entries before it kept. Throws Error
// when an entry does not fit the file (a code or word over 65535 units, 4 GiB of entries).
// With more than one thread the text is read in pieces at once; the model, the result
// and any error are those of one thread.
// When a scan checks the mixed formation codes: at its end, or later, when its caller
// asks (CheckMixedFormationCodes), while the table is written; the model then keeps the
// log of the lines of single characters until that check.
enum class MixedCheck { AtTheEnd, Later };

ScanResult ScanTextBlock(std::u16string_view units, const TSourceSettings& settings,
                         Tmbstruct& model, ConversionHost& host, const Jobs& jobs = {},
                         MixedCheck mixed = MixedCheck::AtTheEnd);
// The same over a source read from a file, whose pages the scan gives back once it has
// read them for the last time: a large source and its buckets are then never held whole
// at once. The check of mixed formation codes reads its lines from the file again,
// checked to be those the scan read (Error when the file has changed since).
ScanResult ScanTextBlock(ReleasableSource& source, const TSourceSettings& settings,
                         Tmbstruct& model, ConversionHost& host, const Jobs& jobs = {},
                         MixedCheck mixed = MixedCheck::AtTheEnd);

// The check of mixed formation codes that a scan with MixedCheck::Later left, over the
// units it scanned (from `source`'s file where it has given back pages, when given). It
// only reads the model, so it may run while the table is written; the log stays.
MixedFormationCodes CheckMixedFormationCodes(const Tmbstruct& model, std::u16string_view units,
                                             const TSourceSettings& settings, const Jobs& jobs,
                                             const ReleasableSource* source = nullptr);

}  // namespace mbgen
