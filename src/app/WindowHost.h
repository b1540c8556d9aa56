#pragma once

#include <QEvent>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ConversionHost.h"

class QObject;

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

// Tells the window that a worker has handed something over (WindowHost::take).
inline constexpr QEvent::Type kHandoverEvent = static_cast<QEvent::Type>(QEvent::User + 9);

// A message a worker waits on until the window has shown it.
struct WorkerMessage {
  enum class Kind {
    Information,  // a key error of the scan
    Failure,      // the run failed; the text gives the reason
  };
  Kind kind = Kind::Information;
  std::u16string text;
  std::int64_t count = 0;  // the counter when the worker asked
};

// A new counter value and, at a phase change, the phase text that goes with it.
struct LabelUpdate {
  std::int64_t count = 0;
  std::optional<std::u16string> phase;
};

// Places at which a worker calls back on its own thread, so that a test can hold a run at a
// known point. Empty functions are not called.
struct WorkerProbes {
  std::function<void()> started;                   // before the termination flag is first read
  std::function<void(std::u16string_view)> phase;  // after a phase text has been handed over
  std::function<void()> waiting;                   // a message is handed over; the wait begins
};

// The Qt side of a conversion host, shared by one worker and the window that shows it.
//
// A step stays the worker's plain counter increment; the window reads count() at its own pace.
// Counter sets, phase texts and messages are queued here, in order, and the window is woken by a
// posted kHandoverEvent to take them. A message blocks the worker until the window has shown it
// and called answer(). Once the window has detached, nothing more reaches it: updates are
// dropped, a message returns at once and a notice is not posted.
class WindowHost final : public ConversionHost {
 public:
  explicit WindowHost(QObject* window);

  // Worker side.
  void setPhase(std::u16string_view text, std::int64_t expectedSteps = 0) override;
  void showMessage(std::u16string_view text) override;
  void showFailure(std::u16string_view reason);
  // Posts the event to the window, or deletes it when the window has gone. Takes it over.
  void postToWindow(QEvent* event);
  void setProbes(WorkerProbes probes);

  // Window side.
  struct Handover {
    std::vector<LabelUpdate> updates;
    std::optional<WorkerMessage> message;  // the worker waits until answer()
  };
  Handover take();
  void answer();
  void detach() noexcept;

 protected:
  void countSet(std::int64_t value) override;

 private:
  void handOver(LabelUpdate update);
  void wakeWindow();  // with the lock held
  void ask(WorkerMessage::Kind kind, std::u16string_view text);

  std::mutex mutex_;
  std::condition_variable answered_;
  QObject* window_;  // null once the window has detached
  bool wakePosted_ = false;
  std::vector<LabelUpdate> updates_;
  std::optional<WorkerMessage> question_;  // handed over, not yet taken
  bool waiting_ = false;                   // a worker waits for answer()
  WorkerProbes probes_;
};

}  // namespace mbgen::app
