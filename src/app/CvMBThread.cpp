/*
 * Runs one conversion on a detached thread and reports to the window through the shared host.
 * Execute() turns an exception from the conversion into a message, because one that left the
 * thread function would end the process; deleting the worker afterwards posts the completion
 * event.
 */
#include "app/CvMBThread.h"

#include <new>
#include <string>
#include <thread>

#include "base/Error.h"
#include "base/Utf16.h"

namespace mbgen::app {
namespace {

// Counts from 1, so 0 can stand for no worker.
std::atomic<std::uint64_t> nextThreadId{1};

}  // namespace

std::atomic<int> TConvertMBThread::liveCount_{0};

TConvertMBThread::TConvertMBThread(ConversionInputs inputs, QObject* window, WorkerProbes probes)
    : inputs_(std::move(inputs)),
      host_(std::make_shared<WindowHost>(window)),
      probes_(std::move(probes)),
      threadId_(nextThreadId.fetch_add(1, std::memory_order_relaxed)) {
  liveCount_.fetch_add(1, std::memory_order_acq_rel);
  ResetProgress(*host_);
  host_->setProbes(probes_);
}

TConvertMBThread::~TConvertMBThread() {
  host_->postToWindow(new WorkerEvent(WM_CONVERTDONE, threadId_));
  liveCount_.fetch_sub(1, std::memory_order_acq_rel);
}

void TConvertMBThread::Start(std::unique_ptr<TConvertMBThread> worker) {
  TConvertMBThread* self = worker.get();
  std::thread([self] {
    self->Execute();
    delete self;
  }).detach();
  // The worker may already be deleted here; release() only clears the pointer and does not touch
  // it. Releasing before the thread exists would leak the worker if std::thread threw.
  worker.release();
}

void TConvertMBThread::Execute() {
  if (probes_.started) probes_.started();
  if (host_->terminated()) return;
  std::string reason;
  try {
    RunConversion(inputs_, *host_);
    return;
  } catch (const Error& e) {
    reason = e.what();
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "an unknown failure";
  }
  // A run that was asked to stop ends silently, however it ended.
  if (host_->terminated()) return;
  host_->showFailure(Utf16FromUtf8(inputs_.sourcePath + ": " + reason));
}

}  // namespace mbgen::app
