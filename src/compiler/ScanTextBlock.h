#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "compiler/Tmbstruct.h"
#include "conversion/ConversionHost.h"
#include "source/TSourceSettings.h"

namespace mbgen {

inline constexpr std::u16string_view kKeyError1 = u"码表中的码元越界 addr1";
inline constexpr std::u16string_view kKeyError2 = u"码表中码元越界 addr2";

struct ScanResult {
  enum class End { EndOfData, Terminated, KeyError };
  End end = End::EndOfData;
  std::u16string keyErrorMessage;  // word, code and message joined, as shown
  std::size_t keyErrorLine = 0;    // line of the file, from 1, counting the description
};

// One line of the text block as the scanner reads it, for tools that look at a source
// line by line. The views hold at most 65536 units and last until the next line is read.
struct EntryLine {
  std::size_t number = 0;       // line of the file, from 1, counting the description
  std::size_t begin = 0;        // the unit at which the line begins
  std::size_t end = 0;          // the unit after it: after its CR LF, or where the data ends
  bool endedByLineEnd = false;  // a CR LF ended it
  std::u16string_view word, code, secondCode;
  std::size_t wordLength = 0;  // the whole lengths, also past 65536 units
  std::size_t codeLength = 0;
  bool codeBegun = false;
  bool spaceSeen = false;
  bool wordCut = false;  // units were dropped because the word already held 15
  bool codeCut = false;  // the same for the code
};

// Reads the lines of the text block from unit `start` on exactly as ScanTextBlock does
// and hands each to `visit`, filing nothing; stops at the end of the data or when
// `visit` returns false.
void ReadEntryLines(std::u16string_view units, std::size_t start,
                    const std::function<bool(const EntryLine&)>& visit);

// Files every entry of the text block, from settings.TextStart on, into the model and
// leaves the index complete; advances TextStart to where it stopped. A key error is
// shown through the host and ends the scan with the entries before it kept. Throws Error
// when an entry does not fit the file (a code or word over 65535 units, 4 GiB of entries).
ScanResult ScanTextBlock(std::u16string_view units, TSourceSettings& settings, Tmbstruct& model,
                         ConversionHost& host);

}  // namespace mbgen
