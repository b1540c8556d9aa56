#include "app/ProgressView.h"

#include <QLabel>
#include <QString>

#include "app/LabelCaption.h"

namespace mbgen::app {
namespace {

constexpr int kPollMilliseconds = 40;

}  // namespace

ProgressView::ProgressView(QLabel* countLabel, QLabel* phaseLabel, ShowMessage showMessage)
    : countLabel_(countLabel), phaseLabel_(phaseLabel), showMessage_(std::move(showMessage)) {
  timer_.setInterval(kPollMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
    if (host_) showCount(host_->count());
  });
}

ProgressView::~ProgressView() {
  detach();
}

void ProgressView::follow(std::shared_ptr<WindowHost> host, std::uint64_t threadId) {
  host_ = std::move(host);
  threadId_ = threadId;
  countShown_ = false;
  timer_.start();
  takeHandover();
}

void ProgressView::takeHandover() {
  // Kept for the whole call: finish() may drop host_ while a message box is open.
  const std::shared_ptr<WindowHost> host = host_;
  if (!host) return;
  WindowHost::Handover handover = host->take();
  for (const LabelUpdate& update : handover.updates) apply(update);
  if (handover.message) {
    showCount(handover.message->count);
    showMessage_(*handover.message);
    host->answer();
  }
}

void ProgressView::finish(std::uint64_t threadId) {
  if (!host_ || threadId != threadId_) return;
  takeHandover();
  // The worker has ended: its counter is final.
  if (host_) showCount(host_->count());
  host_.reset();
  timer_.stop();
}

void ProgressView::detach() noexcept {
  timer_.stop();
  if (host_) host_->detach();
  host_.reset();
}

void ProgressView::apply(const LabelUpdate& update) {
  countShown_ = false;
  showCount(update.count);
  if (update.phase) SetLabelCaption(phaseLabel_, QString::fromStdU16String(*update.phase));
}

// A counter that has not changed since it was last shown is not shown again, so that the
// counter of a worker that has stopped does not come back after the labels were cleared.
void ProgressView::showCount(std::int64_t count) {
  if (countShown_ && count == shownCount_) return;
  countShown_ = true;
  shownCount_ = count;
  SetLabelCaption(countLabel_, QString::number(count));
}

}  // namespace mbgen::app
