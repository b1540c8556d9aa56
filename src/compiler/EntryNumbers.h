#pragma once

#include <cstdint>
#include <vector>

#include "compiler/Tmbstruct.h"

namespace mbgen {

// The entry numbers (1 = first accepted entry) of the records of every bucket of an
// unsorted source, in bucket order, indexed like BucketData.
std::vector<std::vector<std::uint32_t>> EntryNumbersByBucket(const Tmbstruct& model);

// Lets the entry log of an unsorted source go, once every entry is filed, when ordering
// the buckets will not need the entry numbers: below kOrderOnlyNumberLimit entries the
// codes and the order of the records tell it. Two bytes an entry that nothing reads.
void ReleaseUnneededEntryLog(Tmbstruct& model);

}  // namespace mbgen
