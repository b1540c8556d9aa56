#include "compiler/OrderBuckets.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string_view>

#include "base/ParallelFor.h"
#include "compiler/EntryNumbers.h"
#include "format/CompareSortKeys.h"

namespace mbgen {

std::vector<std::uint32_t> OrderBucket(std::span<const char16_t> bucket,
                                       std::span<const std::uint32_t> numbers) {
  std::vector<std::uint32_t> offsets;
  OrderBucket(bucket, numbers, offsets);
  return offsets;
}

namespace {

std::u16string_view CodeAt(std::span<const char16_t> bucket, std::uint32_t offset) {
  return {bucket.data() + offset + 1, bucket[offset]};
}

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
      u = FoldedUnit(unit);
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
      return unit < bucket[offset] ? FoldedUnit(bucket[offset + 1 + unit]) : 0x20;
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

bool CodeOrdersWithoutNumbers(std::u16string_view code) {
  if (code.size() > 8) return false;
  for (char16_t unit : code) {
    if (unit < u'9' + 1 || FoldedUnit(unit) >= 0x80) return false;
  }
  return true;
}

bool EntryNumbersMayBeNeeded(std::uint64_t entryCount, bool everyCodeOrdersWithoutNumbers) {
  if (entryCount < kOrderOnlyNumberLimit) return false;
  return entryCount >= kShortKeyNumberLimit || !everyCodeOrdersWithoutNumbers;
}

bool OrderBucketWithoutNumbers(std::span<const char16_t> bucket, std::uint32_t entryCount,
                               std::vector<std::uint32_t>& offsets) {
  if (entryCount < kOrderOnlyNumberLimit) {
    OrderBucketByCode(bucket, offsets);
    return true;
  }
  if (entryCount >= kShortKeyNumberLimit) return false;
  RecordOffsets(bucket, offsets);
  return RadixOrder(bucket, offsets, u'9' + 1);
}

void OrderBucketByCode(std::span<const char16_t> bucket, std::vector<std::uint32_t>& offsets) {
  RecordOffsets(bucket, offsets);
  if (offsets.size() < kOrderOnlyNumberLimit && RadixOrder(bucket, offsets)) return;
  CompareOrder(bucket, {}, offsets);
}

void BucketOrderer::order(std::size_t b, std::vector<std::uint32_t>& offsets) {
  const UnitBuffer& bucket = model_.BucketData[b];
  if (bucket.empty()) {
    offsets.clear();
    return;
  }
  const std::span<const char16_t> records(bucket.data(), bucket.size());
  if (!OrderBucketWithoutNumbers(records, model_.EntryCount, offsets)) {
    std::call_once(numbered_, [this] {
      // The scan keeps the log wherever EntryNumbersMayBeNeeded says so.
      if (!model_.PendingList || model_.PendingList->bucketOfEntry.size() != model_.EntryCount) {
        throw std::logic_error("the entry log does not hold every entry");
      }
      numbers_ = EntryNumbersByBucket(model_);
    });
    OrderBucket(records, numbers_[b], offsets);
  }
}

namespace {

class BucketOrders {
 public:
  BucketOrders(const Tmbstruct& model, const TerminationFlag* stop)
      : orderer_(model),
        count_(model.BucketData.size()),
        stop_(stop),
        orders_(count_),
        failures_(count_),
        states_(std::make_unique<std::atomic<std::uint8_t>[]>(count_)) {}

  // A thread that orders the buckets nobody has begun, in their order.
  void helpOut() {
    for (;;) {
      if (stopped()) return;
      const std::size_t b = next_.fetch_add(1, std::memory_order_relaxed);
      if (b >= count_) return;
      if (claim(b)) order(b);
    }
  }

  // The buckets in their order, each ordered here if no other thread has begun it.
  void takeAll(const std::function<bool(std::size_t, const std::vector<std::uint32_t>&)>& take) {
    for (std::size_t b = 0; b < count_; ++b) {
      if (stopped()) return;
      if (claim(b)) {
        order(b);
      } else {
        for (std::uint8_t s; (s = states_[b].load(std::memory_order_acquire)) != kDone;) {
          states_[b].wait(s, std::memory_order_acquire);
        }
      }
      if (failures_[b]) std::rethrow_exception(failures_[b]);
      if (!take(b, orders_[b])) return;
      std::vector<std::uint32_t>().swap(orders_[b]);
    }
  }

 private:
  static constexpr std::uint8_t kFree = 0, kClaimed = 1, kDone = 2;

  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  bool claim(std::size_t b) {
    std::uint8_t expected = kFree;
    return states_[b].compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel);
  }

  // Orders bucket b, or keeps why it could not; either way the bucket is then done.
  void order(std::size_t b) {
    try {
      orderer_.order(b, orders_[b]);
    } catch (...) {
      failures_[b] = std::current_exception();
    }
    states_[b].store(kDone, std::memory_order_release);
    states_[b].notify_all();
  }

  BucketOrderer orderer_;
  std::size_t count_;
  const TerminationFlag* stop_;
  std::vector<std::vector<std::uint32_t>> orders_;
  std::vector<std::exception_ptr> failures_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace

void OrderBucketsAhead(
    const Tmbstruct& model, const Jobs& jobs, const TerminationFlag* stop,
    const std::function<bool(std::size_t bucket, const std::vector<std::uint32_t>& order)>& take) {
  std::size_t units = 0;
  for (const UnitBuffer& bucket : model.BucketData) units += bucket.size();
  BucketOrders orders(model, stop);
  // Task 0 takes the orders, the others order ahead of it. With one thread, or when no
  // other can be started, task 0 orders every bucket itself and the helpers find nothing
  // left to do.
  const std::size_t threads = jobs.threadsFor(units);
  ParallelFor(threads, threads, [&](std::size_t task) {
    if (task == 0) {
      orders.takeAll(take);
    } else {
      orders.helpOut();
    }
  });
}

}  // namespace mbgen
