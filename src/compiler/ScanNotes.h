#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SourceNote.h"
#include "compiler/ScanTextBlock.h"

namespace mbgen {

// What a compile says beside its result, because the table holds less than the source
// seems to: lines dropped or cut (with the fix of listing them), a last line without
// CR LF, characters whose stored word-formation code is none of their codes (the first
// named), a table without entries.
std::vector<SourceNote> ScanNotes(const ScanResult& scan, std::uint32_t entryCount);

}  // namespace mbgen
