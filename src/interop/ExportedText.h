#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "interop/ImportReport.h"
#include "table/TableContent.h"

namespace mbgen {

// A table written in another framework's text format (UTF-8, LF line ends).
struct ExportedText {
  std::string text;
  std::size_t entries = 0;  // entries written
};

struct ExportOptions {
  std::string input;  // the file exported, for messages and a comment at the top
};

// Why a word cannot stand on a line of a text format (a control character such as a
// tab or a line end, or a lone surrogate), or empty when it can.
std::string LineWordFault(std::u16string_view word);

// Where an entry stands, for a message about it.
inline Origin EntryOrigin(const ExportOptions& options, const ContentEntry& entry) {
  return {options.input, entry.line, entry.line == 0 ? "an entry of the table" : ""};
}

}  // namespace mbgen
