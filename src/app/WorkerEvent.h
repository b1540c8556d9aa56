#pragma once

#include <QEvent>
#include <atomic>
#include <cstdint>

namespace mbgen::app {

// An event that a worker thread posts to the window. Qt's queue carries it across, but the
// locking of that queue lives in a library the race detector does not see into, so its contents
// travel as atomics whose release (worker) and acquire (window) it does see. The receiver takes
// it in customEvent(), where Qt has already looked at the type, and reads contents() before
// anything else of the event.
class WorkerEvent : public QEvent {
 public:
  WorkerEvent(Type type, std::uint64_t value) : QEvent(type) {
    kind_.store(type, std::memory_order_relaxed);
    value_.store(value, std::memory_order_release);
  }

  struct Contents {
    Type kind;
    std::uint64_t value;
  };
  Contents contents() const {
    const std::uint64_t value = value_.load(std::memory_order_acquire);
    return {kind_.load(std::memory_order_relaxed), value};
  }

 private:
  std::atomic<Type> kind_;
  std::atomic<std::uint64_t> value_;
};

}  // namespace mbgen::app
