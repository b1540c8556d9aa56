#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/ConversionHost.h"
#include "base/ReleasableSource.h"
#include "compiler/ScanLines.h"
#include "compiler/Tmbstruct.h"

namespace mbgen {

// Scans the text block from `start` on in pieces of whole lines on up to `threads`
// threads and files the entries into the model exactly as one thread reading the whole
// text would: the same records in the same order in every bucket, the same counts,
// entry log and formation codes, and the same stop at the first problem line in file
// order (the entries before it kept, none after it). The lines are read twice: first to
// measure every piece's share of every bucket, then to place each record where it
// belongs. Returns the run as one thread would have ended it, with line indexes counted
// from `start`; nothing when the text cannot be cut into pieces (the model is untouched).
// With a `source` whose units these are, the second reading of each piece gives back the
// pages it has read.
std::optional<LineRun> ScanInParallel(std::u16string_view units, std::size_t start,
                                      const EntryRules& rules, Tmbstruct& model,
                                      ConversionHost& host, std::size_t threads,
                                      ReleasableSource* source = nullptr);

}  // namespace mbgen
