#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "compiler/Tmbstruct.h"

namespace mbgen {

// Orders the records of every bucket of an unsorted source by the pending-entry
// comparison and hands each order (the unit offsets of the bucket's records, as
// OrderBucket gives them) to `take`, bucket after bucket in the order of BucketData, on
// the calling thread. Up to jobs.threads - 1 more threads order the buckets ahead of it;
// the buckets are independent, so the orders are the same for any number. `take` returns
// false to stop; once `stop` is set no more buckets are begun and `take` is called no
// more. An order is dropped once taken. The failure of the first bucket that fails to be
// ordered is thrown.
void OrderBucketsAhead(
    const Tmbstruct& model, const Jobs& jobs, const TerminationFlag* stop,
    const std::function<bool(std::size_t bucket, const std::vector<std::uint32_t>& order)>& take);

}  // namespace mbgen
