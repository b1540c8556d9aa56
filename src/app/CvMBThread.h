// Kept name: CvMBThread, the unit of the conversion worker, TConvertMBThread.
#pragma once

#include <QEvent>
#include <atomic>
#include <cstdint>
#include <memory>

#include "app/WindowHost.h"
#include "conversion/RunConversion.h"

class QObject;

namespace mbgen::app {

// Kept name: the completion notice a worker posts to the window as it frees itself; its value
// (wParam) is the worker's thread identifier.
inline constexpr QEvent::Type WM_CONVERTDONE = static_cast<QEvent::Type>(QEvent::User + 8);

// Kept name: the worker of one conversion. It is created on the window thread with a copy of every
// conversion input, so that nothing the window does afterwards changes the run; Start() hands it
// a thread of its own, which runs the conversion and then frees the worker. The destructor posts
// WM_CONVERTDONE to the window. The window never owns a started worker: it keeps the thread
// identifier and the termination flag, which it shares with the worker.
//
// The thread is a plain std::thread rather than a QThread: a QThread cannot free itself on its own
// thread, and every hand-over here goes through the standard library, which the race detector
// sees.
class TConvertMBThread {
 public:
  // On the window thread: copies the inputs, fixes the thread identifier and resets the
  // progress ("0", "编译码表...") through the host, for the window to show when it takes it.
  TConvertMBThread(ConversionInputs inputs, QObject* window, WorkerProbes probes = {});
  TConvertMBThread(const TConvertMBThread&) = delete;
  TConvertMBThread& operator=(const TConvertMBThread&) = delete;
  ~TConvertMBThread();

  // Starts the thread; from then on the worker frees itself when its run is over. Throws when no
  // thread can be created, and the worker stays with the caller.
  static void Start(std::unique_ptr<TConvertMBThread> worker);

  // Kept name: the worker's thread identifier. Unique for the life of the process, unlike a
  // system thread identifier, which is reused.
  std::uint64_t ThreadID() const { return threadId_; }
  const std::shared_ptr<WindowHost>& host() const { return host_; }

  // Workers created and not yet freed.
  static int LiveCount() noexcept { return liveCount_.load(std::memory_order_acquire); }

 private:
  void Execute();

  ConversionInputs inputs_;
  std::shared_ptr<WindowHost> host_;
  WorkerProbes probes_;
  std::uint64_t threadId_;

  static std::atomic<int> liveCount_;
};

}  // namespace mbgen::app
