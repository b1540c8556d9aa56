#pragma once

#include <cstdint>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "compiler/Tmbstruct.h"

namespace mbgen {

// The order of the records of every bucket of an unsorted source by the pending-entry
// comparison, as the unit offsets of its records (OrderBucket), indexed like BucketData;
// an empty bucket has none. The buckets are ordered on up to jobs.threads threads at once,
// each on its own: they are independent, so the result is the same for any number. Once
// `stop` is set, the buckets not yet begun are left without an order.
std::vector<std::vector<std::uint32_t>> OrderAllBuckets(const Tmbstruct& model, const Jobs& jobs,
                                                        const TerminationFlag* stop = nullptr);

}  // namespace mbgen
