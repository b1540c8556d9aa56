#pragma once

#include <cstdint>
#include <vector>

#include "compiler/Tmbstruct.h"

namespace mbgen {

// The entry numbers (1 = first accepted entry) of the records of every bucket of an
// unsorted source, in bucket order, indexed like BucketData.
std::vector<std::vector<std::uint32_t>> EntryNumbersByBucket(const Tmbstruct& model);

}  // namespace mbgen
