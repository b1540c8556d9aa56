#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Jobs.h"
#include "compiler/Tmbstruct.h"

namespace mbgen {

// The order of the records within the buckets of an unsorted source: by CompareSortKeys,
// which takes a record's code and its entry number.

// Below this many entries the number in a sort key ("%8d") begins with a blank, so only
// the order of the entry numbers counts, which is the order of the records in their
// bucket; from there on the true numbers are needed.
inline constexpr std::uint32_t kOrderOnlyNumberLimit = 10'000'000;

// The unit offsets of the entry records of one bucket, in the order of the comparison.
// numbers[i] is the entry number of the i-th record of the bucket.
std::vector<std::uint32_t> OrderBucket(std::span<const char16_t> bucket,
                                       std::span<const std::uint32_t> numbers);

// The same into `offsets`, reusing its room: the writer orders bucket after bucket.
void OrderBucket(std::span<const char16_t> bucket, std::span<const std::uint32_t> numbers,
                 std::vector<std::uint32_t>& offsets);

// The same for records whose entry numbers rise in bucket order and stay below
// kOrderOnlyNumberLimit, where their order is all that counts: by code, equal codes in
// bucket order. The numbers are not needed.
void OrderBucketByCode(std::span<const char16_t> bucket, std::vector<std::uint32_t>& offsets);

// From this many entries on no order of a bucket goes without the entry numbers.
inline constexpr std::uint32_t kShortKeyNumberLimit = 100'000'000;

// Whether a code orders by its short key against any entry number below
// kShortKeyNumberLimit: at most eight units, each above '9' and below 128 once folded.
bool CodeOrdersWithoutNumbers(std::u16string_view code);

// Whether ordering the buckets of a table of `entryCount` entries may need the entry
// numbers, told from whether every code orders without them (CodeOrdersWithoutNumbers):
// where it may not, the scan keeps no entry log.
bool EntryNumbersMayBeNeeded(std::uint64_t entryCount, bool everyCodeOrdersWithoutNumbers);

// The order of a bucket of a table of `entryCount` entries without its entry numbers,
// when the codes alone tell it: always below kOrderOnlyNumberLimit, and from there on to
// 100,000,000 entries when every code has at most eight units and none of them is '9' or
// below. Returns false when the numbers are needed.
bool OrderBucketWithoutNumbers(std::span<const char16_t> bucket, std::uint32_t entryCount,
                               std::vector<std::uint32_t>& offsets);

// Orders any bucket of an unsorted source by the pending-entry comparison, from any number
// of threads at once: by its codes where they tell the order, else with the entry numbers,
// which the first bucket that needs them makes for every bucket, once.
class BucketOrderer {
 public:
  explicit BucketOrderer(const Tmbstruct& model) : model_(model) {}
  // The unit offsets of the records of bucket b in their order, into `offsets`.
  void order(std::size_t b, std::vector<std::uint32_t>& offsets);

 private:
  const Tmbstruct& model_;
  std::once_flag numbered_;
  std::vector<std::vector<std::uint32_t>> numbers_;
};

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
