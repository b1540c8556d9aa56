#include "compiler/ComparePendingEntries.h"

#include <algorithm>
#include <stdexcept>

namespace mbgen {
namespace {

constexpr char16_t Fold(char16_t u) {
  return (u >= 0x61 && u <= 0x7A) ? static_cast<char16_t>(u - 0x20) : u;
}

// A sort key seen as code then "%8d" of the number, without building it.
class SortKeyView {
 public:
  SortKeyView(std::u16string_view code, std::uint32_t number) : code_(code) {
    char16_t digits[10];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char16_t>(u'0' + number % 10);
      number /= 10;
    } while (number != 0);
    numberLength_ = std::max<std::size_t>(n, 8);
    std::fill(number_, number_ + numberLength_ - n, u' ');
    for (std::size_t i = 0; i < n; ++i) number_[numberLength_ - 1 - i] = digits[i];
  }
  std::size_t size() const { return code_.size() + numberLength_; }
  char16_t operator[](std::size_t i) const {
    return i < code_.size() ? code_[i] : number_[i - code_.size()];
  }

 private:
  std::u16string_view code_;
  char16_t number_[10];
  std::size_t numberLength_;
};

template <typename Key>
int CompareFolded(const Key& a, const Key& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int fa = Fold(a[i]);
    const int fb = Fold(b[i]);
    if (fa != fb) return fa - fb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

std::u16string_view CodeAt(std::span<const char16_t> bucket, std::uint32_t offset) {
  return {bucket.data() + offset + 1, bucket[offset]};
}

}  // namespace

int ComparePendingEntries(const wsRecord& A, const wsRecord& B) {
  return CompareFolded(std::u16string_view(A.SortKey), std::u16string_view(B.SortKey));
}

int CompareSortKeys(std::u16string_view codeA, std::uint32_t numberA, std::u16string_view codeB,
                    std::uint32_t numberB) {
  return CompareFolded(SortKeyView(codeA, numberA), SortKeyView(codeB, numberB));
}

std::vector<std::uint32_t> OrderBucket(std::span<const char16_t> bucket,
                                       std::span<const std::uint32_t> numbers) {
  std::vector<std::uint32_t> offsets;
  OrderBucket(bucket, numbers, offsets);
  return offsets;
}

namespace {

// The offsets of the records of a bucket, in bucket order.
void RecordOffsets(std::span<const char16_t> bucket, std::vector<std::uint32_t>& offsets) {
  offsets.clear();
  for (std::size_t at = 0; at < bucket.size();) {
    offsets.push_back(static_cast<std::uint32_t>(at));
    at += 1 + bucket[at];
    at += 1 + bucket[at];
  }
}

// For a code of at most eight units, each at least `lowest` and below 128 once folded:
// the folded units, one byte each, unit 0 in the top byte, blanks after the code. While
// entry numbers stay below kOrderOnlyNumberLimit their "%8d" begins with a blank, so codes
// of units above the blank order as these keys do, and equal keys by entry number. Below
// 100,000,000 the "%8d" of every number is eight blanks and digits, which order as the
// numbers do; a code unit compared with one of them decides the order alone when it is
// above '9', so codes of such units still order as their keys do.
bool ShortKey(std::span<const char16_t> bucket, std::uint32_t offset, char16_t lowest,
              std::uint64_t& key) {
  const std::size_t length = bucket[offset];
  if (length > 8) return false;
  key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    char16_t u = 0x20;
    if (i < length) {
      const char16_t unit = bucket[offset + 1 + i];
      u = Fold(unit);
      if (unit < lowest || u >= 0x80) return false;
    }
    key = key << 8 | u;
  }
  return true;
}

// Orders the offsets (given in bucket order, so in entry-number order) by their short
// keys with a stable radix sort, one pass per byte that differs. Returns false, leaving
// the offsets in bucket order, when a record has no short key with units from `lowest`
// on. Eight bytes a record.
bool RadixOrder(std::span<const char16_t> bucket, std::vector<std::uint32_t>& offsets,
                char16_t lowest = 0x21) {
  std::uint64_t allOr = 0, allAnd = ~0ull, key = 0;
  for (std::uint32_t offset : offsets) {
    if (!ShortKey(bucket, offset, lowest, key)) return false;
    allOr |= key;
    allAnd &= key;
  }
  thread_local std::vector<std::uint32_t> sorted;
  sorted.resize(offsets.size());
  // A pass on byte `shift` sorts by unit 7 - shift / 8 of the code, a blank past its end.
  for (int shift = 0; shift < 64; shift += 8) {
    if (((allOr ^ allAnd) >> shift & 0xFF) == 0) continue;  // every record has this byte
    const std::size_t unit = 7 - static_cast<std::size_t>(shift / 8);
    auto byteOf = [bucket, unit](std::uint32_t offset) -> std::size_t {
      return unit < bucket[offset] ? Fold(bucket[offset + 1 + unit]) : 0x20;
    };
    std::uint32_t start[129] = {};
    for (std::uint32_t offset : offsets) ++start[byteOf(offset) + 1];
    for (int b = 1; b <= 128; ++b) start[b] += start[b - 1];
    for (std::uint32_t offset : offsets) sorted[start[byteOf(offset)]++] = offset;
    offsets.swap(sorted);
  }
  return true;
}

// Any bucket: a comparison sort on the sort keys themselves.
void CompareOrder(std::span<const char16_t> bucket, std::span<const std::uint32_t> numbers,
                  std::vector<std::uint32_t>& offsets) {
  struct Numbered {
    std::uint32_t offset;
    std::uint32_t number;
  };
  if (!numbers.empty() && numbers.size() != offsets.size()) {
    throw std::invalid_argument("a bucket's entry numbers do not match its records");
  }
  std::vector<Numbered> records;
  records.reserve(offsets.size());
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    records.push_back(
        {offsets[k], numbers.empty() ? static_cast<std::uint32_t>(k + 1) : numbers[k]});
  }
  std::sort(records.begin(), records.end(), [bucket](const Numbered& a, const Numbered& b) {
    const int c =
        CompareSortKeys(CodeAt(bucket, a.offset), a.number, CodeAt(bucket, b.offset), b.number);
    if (c != 0) return c < 0;
    return a.number < b.number;  // keys only tie past 10^8 entries; keep source order
  });
  for (std::size_t k = 0; k < records.size(); ++k) offsets[k] = records[k].offset;
}

bool RisingBelowLimit(std::span<const std::uint32_t> numbers) {
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] >= kOrderOnlyNumberLimit || (k > 0 && numbers[k] <= numbers[k - 1]))
      return false;
  }
  return true;
}

}  // namespace

void OrderBucket(std::span<const char16_t> bucket, std::span<const std::uint32_t> numbers,
                 std::vector<std::uint32_t>& offsets) {
  RecordOffsets(bucket, offsets);
  if (RisingBelowLimit(numbers) && RadixOrder(bucket, offsets)) return;
  CompareOrder(bucket, numbers, offsets);
}

bool OrderBucketWithoutNumbers(std::span<const char16_t> bucket, std::uint32_t entryCount,
                               std::vector<std::uint32_t>& offsets) {
  if (entryCount < kOrderOnlyNumberLimit) {
    OrderBucketByCode(bucket, offsets);
    return true;
  }
  if (entryCount >= 100'000'000) return false;
  RecordOffsets(bucket, offsets);
  return RadixOrder(bucket, offsets, u'9' + 1);
}

void OrderBucketByCode(std::span<const char16_t> bucket, std::vector<std::uint32_t>& offsets) {
  RecordOffsets(bucket, offsets);
  if (offsets.size() < kOrderOnlyNumberLimit && RadixOrder(bucket, offsets)) return;
  CompareOrder(bucket, {}, offsets);
}

}  // namespace mbgen
