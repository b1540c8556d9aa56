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
  std::vector<std::uint32_t> offsets;
  OrderBucket(bucket, numbers, offsets);
  return offsets;
}

namespace {

// The common bucket: every record fast, every folded unit below 128, entry numbers rising
// in bucket order (as the scanner files them). Then the order is that of the four folded
// units alone, ties in bucket order, and a stable radix sort on one byte per unit gives
// it in a few linear passes. Returns false, leaving offsets alone, for any other bucket.
bool RadixOrder(const std::vector<BucketEntry>& entries, std::vector<std::uint32_t>& offsets) {
  struct Keyed {
    std::uint32_t key;  // unit 0 in the top byte
    std::uint32_t offset;
  };
  thread_local std::vector<Keyed> from, to;
  from.clear();
  std::uint32_t previous = 0;
  std::uint32_t allOr = 0, allAnd = ~0u;
  for (const BucketEntry& e : entries) {
    const std::uint32_t number = e.tagged & ~kFastBit;
    if ((e.tagged & kFastBit) == 0 || (e.packed & 0xFF80FF80FF80FF80ull) != 0 ||
        number <= previous) {
      return false;
    }
    previous = number;
    const std::uint64_t p = e.packed;
    const std::uint32_t key = static_cast<std::uint32_t>(
        ((p >> 48) & 0x7F) << 24 | ((p >> 32) & 0x7F) << 16 | ((p >> 16) & 0x7F) << 8 | (p & 0x7F));
    allOr |= key;
    allAnd &= key;
    from.push_back({key, e.offset});
  }
  to.resize(from.size());
  for (int shift = 0; shift < 32; shift += 8) {
    if (((allOr ^ allAnd) >> shift & 0xFF) == 0) continue;  // every record has this byte
    std::uint32_t start[129] = {};
    for (const Keyed& k : from) ++start[(k.key >> shift & 0x7F) + 1];
    for (int b = 1; b <= 128; ++b) start[b] += start[b - 1];
    for (const Keyed& k : from) to[start[k.key >> shift & 0x7F]++] = k;
    from.swap(to);
  }
  offsets.clear();
  offsets.reserve(from.size());
  for (const Keyed& k : from) offsets.push_back(k.offset);
  return true;
}

}  // namespace

void OrderBucket(std::span<const char16_t> bucket, std::span<const std::uint32_t> numbers,
                 std::vector<std::uint32_t>& offsets) {
  thread_local std::vector<BucketEntry> entries;
  entries.clear();
  entries.reserve(numbers.size());
  std::size_t at = 0;
  for (std::uint32_t number : numbers) {
    const std::size_t codeLength = bucket[at];
    std::u16string_view code(bucket.data() + at + 1, codeLength);
    entries.push_back(MakeEntry(code, number, static_cast<std::uint32_t>(at)));
    at += 1 + codeLength;
    at += 1 + bucket[at];
  }
  if (RadixOrder(entries, offsets)) return;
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
  offsets.clear();
  offsets.reserve(entries.size());
  for (const BucketEntry& e : entries) offsets.push_back(e.offset);
}

}  // namespace mbgen
