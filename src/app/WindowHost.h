#pragma once

#include <QEvent>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "app/LabelUpdate.h"
#include "app/WorkerEvent.h"
#include "app/WorkerMessage.h"
#include "app/WorkerProbes.h"
#include "base/ConversionHost.h"

class QObject;

namespace mbgen::app {

// Tells the window that a worker has handed something over (WindowHost::take).
inline constexpr QEvent::Type kHandoverEvent = static_cast<QEvent::Type>(QEvent::User + 9);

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
