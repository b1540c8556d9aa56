#include "compiler/OrderBuckets.h"

#include <span>

#include "base/ParallelFor.h"
#include "compiler/ComparePendingEntries.h"
#include "compiler/EntryNumbers.h"

namespace mbgen {

std::vector<std::vector<std::uint32_t>> OrderAllBuckets(const Tmbstruct& model, const Jobs& jobs,
                                                        const TerminationFlag* stop) {
  const std::size_t buckets = model.BucketData.size();
  std::vector<std::vector<std::uint32_t>> orders(buckets);
  // Below kOrderOnlyNumberLimit entries the number in a sort key begins with a blank and
  // only the order of the numbers counts, which is the order of the records in their
  // bucket; from there on the true numbers are needed.
  const bool positionsWillDo = model.EntryCount < kOrderOnlyNumberLimit;
  const std::vector<std::vector<std::uint32_t>> numbers =
      positionsWillDo ? std::vector<std::vector<std::uint32_t>>() : EntryNumbersByBucket(model);
  std::size_t units = 0;
  for (const UnitBuffer& bucket : model.BucketData) units += bucket.size();
  ParallelFor(jobs.threadsFor(units), buckets, [&](std::size_t b) {
    const UnitBuffer& bucket = model.BucketData[b];
    if (bucket.empty() || (stop != nullptr && stop->load(std::memory_order_relaxed))) return;
    const std::span<const char16_t> records(bucket.data(), bucket.size());
    if (positionsWillDo) {
      OrderBucketByCode(records, orders[b]);
    } else {
      OrderBucket(records, numbers[b], orders[b]);
    }
  });
  return orders;
}

}  // namespace mbgen
