#include "output/ComparePendingEntries.h"

#include <algorithm>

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

// One record of a bucket being ordered, 16 bytes. For a code of at most four units, all
// above the blank, and an entry number below 10,000,000 (whose "%8d" begins with a
// blank), the order of sort keys is the order of (folded units padded with blanks,
// number): such a record is "fast" and needs no look at the bucket to be compared.
struct BucketEntry {
  std::uint64_t packed;
  std::uint32_t tagged;  // entry number, top bit set when fast
  std::uint32_t offset;  // unit offset of the record in the bucket
};

constexpr std::uint32_t kFastBit = 0x80000000u;

std::u16string_view CodeAt(std::span<const char16_t> bucket, std::uint32_t offset) {
  return {bucket.data() + offset + 1, bucket[offset]};
}

BucketEntry MakeEntry(std::u16string_view code, std::uint32_t number, std::uint32_t offset) {
  bool fast = code.size() <= 4 && number < 10'000'000;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    char16_t u = 0x20;
    if (i < code.size()) {
      u = Fold(code[i]);
      if (code[i] <= 0x20) fast = false;
    }
    packed = (packed << 16) | u;
  }
  return {packed, number | (fast ? kFastBit : 0), offset};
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
  std::vector<BucketEntry> entries;
  entries.reserve(numbers.size());
  std::size_t at = 0;
  for (std::uint32_t number : numbers) {
    const std::size_t codeLength = bucket[at];
    std::u16string_view code(bucket.data() + at + 1, codeLength);
    entries.push_back(MakeEntry(code, number, static_cast<std::uint32_t>(at)));
    at += 1 + codeLength;
    at += 1 + bucket[at];
  }
  auto before = [bucket](const BucketEntry& a, const BucketEntry& b) {
    const std::uint32_t na = a.tagged & ~kFastBit;
    const std::uint32_t nb = b.tagged & ~kFastBit;
    if ((a.tagged & b.tagged & kFastBit) != 0) {
      if (a.packed != b.packed) return a.packed < b.packed;
      return na < nb;
    }
    const int c = CompareSortKeys(CodeAt(bucket, a.offset), na, CodeAt(bucket, b.offset), nb);
    if (c != 0) return c < 0;
    return na < nb;  // keys only tie past 10^8 entries; keep source order
  };
  std::sort(entries.begin(), entries.end(), before);
  std::vector<std::uint32_t> offsets;
  offsets.reserve(entries.size());
  for (const BucketEntry& e : entries) offsets.push_back(e.offset);
  return offsets;
}

}  // namespace mbgen
