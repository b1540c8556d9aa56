#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace mbgen {

// The termination flag: false at first, set once by whoever wants a run to stop, never
// cleared. Shared, so that a request never touches a host that has gone.
using TerminationFlag = std::atomic<bool>;

// What a running conversion reports to, and learns from, whoever runs it: a window, a
// terminal, a test. The stages read the flag at fixed points, step the counter, set the
// counter and the phase text, and show messages; they never know what is behind it.
class ConversionHost {
 public:
  explicit ConversionHost(
      std::shared_ptr<TerminationFlag> flag = std::make_shared<TerminationFlag>(false))
      : flag_(std::move(flag)) {}
  ConversionHost(const ConversionHost&) = delete;
  ConversionHost& operator=(const ConversionHost&) = delete;
  virtual ~ConversionHost() = default;

  bool terminated() const noexcept { return flag_->load(std::memory_order_relaxed); }
  void requestTermination() noexcept { flag_->store(true, std::memory_order_relaxed); }
  const std::shared_ptr<TerminationFlag>& flag() const noexcept { return flag_; }

  // The counter belongs to the run: a step is a plain increment, and whoever shows it
  // reads count() at its own pace (a window timer, a terminal ticker).
  void stepProgress(std::int64_t steps = 1) noexcept {
    count_.store(count_.load(std::memory_order_relaxed) + steps, std::memory_order_relaxed);
  }
  // The same for stages that step from several threads at once: each adds its steps in
  // one atomic addition, so that none is lost.
  void stepProgressShared(std::int64_t steps) noexcept {
    count_.fetch_add(steps, std::memory_order_relaxed);
  }
  std::int64_t count() const noexcept { return count_.load(std::memory_order_relaxed); }
  void setCount(std::int64_t value) {
    countSet(value);
    count_.store(value, std::memory_order_relaxed);
  }

  // A new phase; expectedSteps is how far the counter will climb in it, 0 when unknown.
  virtual void setPhase(std::u16string_view text, std::int64_t expectedSteps = 0) = 0;
  // Shows text and returns once the user has seen it.
  virtual void showMessage(std::u16string_view text) = 0;

 protected:
  // Called by setCount, for a host that shows the exact value at once; count() still
  // reads the value the counter had until now (the last one of the phase that ends).
  virtual void countSet(std::int64_t /*value*/) {}

 private:
  std::shared_ptr<TerminationFlag> flag_;
  std::atomic<std::int64_t> count_{0};
};

}  // namespace mbgen
