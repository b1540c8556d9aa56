#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compiler/wsRecord.h"

namespace mbgen {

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
// 10,000,000, where their order is all that counts: the numbers are not needed.
void OrderBucketInSourceOrder(std::span<const char16_t> bucket,
                              std::vector<std::uint32_t>& offsets);

}  // namespace mbgen
