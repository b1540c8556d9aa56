/*
 * Replays the log that names the bucket of each accepted entry, so that each entry's number lands
 * in its bucket's list; without a log the lists stay empty.
 */
#include "compiler/EntryNumbers.h"

namespace mbgen {

std::vector<std::vector<std::uint32_t>> EntryNumbersByBucket(const Tmbstruct& model) {
  std::vector<std::vector<std::uint32_t>> numbers(model.BucketData.size());
  if (!model.PendingList) return numbers;
  const std::vector<std::uint16_t>& log = model.PendingList->bucketOfEntry;
  std::vector<std::uint32_t> counts(numbers.size(), 0);
  // A first pass counts, so no list grows twice.
  for (std::uint16_t bucket : log) ++counts[bucket];
  for (std::size_t b = 0; b < numbers.size(); ++b) numbers[b].reserve(counts[b]);
  std::uint32_t number = 0;
  for (std::uint16_t bucket : log) numbers[bucket].push_back(++number);
  return numbers;
}

}  // namespace mbgen
