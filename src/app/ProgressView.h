#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/WindowHost.h"

class QLabel;

namespace mbgen::app {

// Shows the progress of one running worker on a counter label and a phase label: every counter
// set and phase text that the worker hands over, in order and each with the exact counter, and
// between them the running counter, read at most 25 times a second. A message the worker waits
// on goes to showMessage, after the counter has been brought up to date; the worker goes on
// when it returns.
class ProgressView {
 public:
  using ShowMessage = std::function<void(const WorkerMessage&)>;

  ProgressView(QLabel* countLabel, QLabel* phaseLabel, ShowMessage showMessage);
  ProgressView(const ProgressView&) = delete;
  ProgressView& operator=(const ProgressView&) = delete;
  ~ProgressView();

  // Begins to show the worker with this host, at once with what it has handed over so far.
  void follow(std::shared_ptr<WindowHost> host, std::uint64_t threadId);
  bool following() const { return host_ != nullptr; }
  std::uint64_t followedThreadId() const { return host_ ? threadId_ : 0; }

  // The worker has handed something over (kHandoverEvent).
  void takeHandover();
  // The notice of the worker with this identifier: its last values are shown, then it is no
  // longer followed. The notice of another worker changes nothing.
  void finish(std::uint64_t threadId);
  // The window is going: nothing more of the worker reaches it, and a worker waiting on a
  // message goes on.
  void detach() noexcept;

 private:
  void apply(const LabelUpdate& update);
  void showCount(std::int64_t count);

  QLabel* countLabel_;
  QLabel* phaseLabel_;
  ShowMessage showMessage_;
  std::shared_ptr<WindowHost> host_;
  std::uint64_t threadId_ = 0;
  bool countShown_ = false;
  std::int64_t shownCount_ = 0;
  QTimer timer_;
};

}  // namespace mbgen::app
