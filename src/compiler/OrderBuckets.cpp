#include "compiler/OrderBuckets.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <span>

#include "base/ParallelFor.h"
#include "compiler/ComparePendingEntries.h"
#include "compiler/EntryNumbers.h"

namespace mbgen {
namespace {

class BucketOrders {
 public:
  BucketOrders(const Tmbstruct& model, const TerminationFlag* stop)
      : model_(model),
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
      const UnitBuffer& bucket = model_.BucketData[b];
      if (!bucket.empty()) {
        const std::span<const char16_t> records(bucket.data(), bucket.size());
        if (!OrderBucketWithoutNumbers(records, model_.EntryCount, orders_[b])) {
          // The entry numbers of every bucket, made once, by the first bucket that needs them.
          std::call_once(numbered_, [this] { numbers_ = EntryNumbersByBucket(model_); });
          OrderBucket(records, numbers_[b], orders_[b]);
        }
      }
    } catch (...) {
      failures_[b] = std::current_exception();
    }
    states_[b].store(kDone, std::memory_order_release);
    states_[b].notify_all();
  }

  const Tmbstruct& model_;
  std::size_t count_;
  const TerminationFlag* stop_;
  std::once_flag numbered_;
  std::vector<std::vector<std::uint32_t>> numbers_;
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
