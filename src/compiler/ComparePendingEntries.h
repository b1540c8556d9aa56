#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compiler/wsRecord.h"

namespace mbgen {

// Below this many entries the number in a sort key ("%8d") begins with a blank, so only
// the order of the entry numbers counts, which is the order of the records in their
// bucket; from there on the true numbers are needed.
inline constexpr std::uint32_t kOrderOnlyNumberLimit = 10'000'000;

// Orders two pending entries by their sort keys, a..z folded to A..Z; a key that is a
// prefix of the other goes first. Units of 128 and above compare by their 16-bit value.
// Negative: A goes first; 0: equal; positive: B goes first.
int ComparePendingEntries(const wsRecord& A, const wsRecord& B);

// The same order on (code, entry number) without building the sort keys.
int CompareSortKeys(std::u16string_view codeA, std::uint32_t numberA, std::u16string_view codeB,
                    std::uint32_t numberB);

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

// The order of a bucket of a table of `entryCount` entries without its entry numbers,
// when the codes alone tell it: always below kOrderOnlyNumberLimit, and from there on to
// 100,000,000 entries when every code has at most eight units and none of them is '9' or
// below. Returns false when the numbers are needed.
bool OrderBucketWithoutNumbers(std::span<const char16_t> bucket, std::uint32_t entryCount,
                               std::vector<std::uint32_t>& offsets);

}  // namespace mbgen
