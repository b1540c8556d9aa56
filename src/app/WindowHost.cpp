/*
 * Carries counter values, phase texts and messages from a worker thread to the window thread.
 * Worker calls queue their data under one mutex and post a wake-up event; the window then empties
 * the queue with take(). A message also parks the worker on a condition variable until answer() or
 * detach() clears waiting_.
 */
#include "app/WindowHost.h"

#include <QCoreApplication>
#include <QObject>

namespace mbgen::app {

WindowHost::WindowHost(QObject* window) : window_(window) {}

void WindowHost::setProbes(WorkerProbes probes) {
  probes_ = std::move(probes);
}

void WindowHost::countSet(std::int64_t value) {
  handOver({value, std::nullopt});
}

void WindowHost::setPhase(std::u16string_view text, std::int64_t /*expectedSteps*/) {
  handOver({count(), std::u16string(text)});
  if (probes_.phase) probes_.phase(text);
}

void WindowHost::handOver(LabelUpdate update) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) return;
  updates_.push_back(std::move(update));
  wakeWindow();
}

void WindowHost::wakeWindow() {
  // One wake-up at a time is enough: take() collects everything queued until then.
  if (wakePosted_ || window_ == nullptr) return;
  wakePosted_ = true;
  QCoreApplication::postEvent(window_, new WorkerEvent(kHandoverEvent, 0));
}

void WindowHost::showMessage(std::u16string_view text) {
  ask(WorkerMessage::Kind::Information, text);
}

void WindowHost::showFailure(std::u16string_view reason) {
  ask(WorkerMessage::Kind::Failure, reason);
}

void WindowHost::ask(WorkerMessage::Kind kind, std::u16string_view text) {
  {
    std::lock_guard lock(mutex_);
    if (window_ == nullptr) return;
    question_ = WorkerMessage{kind, std::u16string(text), count()};
    waiting_ = true;
    wakeWindow();
  }
  if (probes_.waiting) probes_.waiting();
  std::unique_lock lock(mutex_);
  // waiting_ was set before the wake-up, so an answer() that comes ahead of this wait is not lost:
  // the predicate already holds and wait returns at once.
  answered_.wait(lock, [this] { return !waiting_; });
}

void WindowHost::postToWindow(QEvent* event) {
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) {
    delete event;
    return;
  }
  // Posting with the lock held keeps detach() from completing between the null check and the post.
  QCoreApplication::postEvent(window_, event);
}

WindowHost::Handover WindowHost::take() {
  std::lock_guard lock(mutex_);
  wakePosted_ = false;
  Handover handover;
  handover.updates.swap(updates_);
  handover.message = std::move(question_);
  // Moving out of an optional leaves it engaged, so without this the next take() would report a
  // message again.
  question_.reset();
  return handover;
}

void WindowHost::answer() {
  {
    std::lock_guard lock(mutex_);
    waiting_ = false;
  }
  answered_.notify_all();
}

void WindowHost::detach() noexcept {
  {
    std::lock_guard lock(mutex_);
    window_ = nullptr;
    updates_.clear();
    question_.reset();
    waiting_ = false;
  }
  answered_.notify_all();
}

}  // namespace mbgen::app
