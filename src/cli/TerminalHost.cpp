#include "cli/TerminalHost.h"

#include <chrono>
#include <cstdio>

#include "base/Utf16.h"

namespace mbgen::cli {

TerminalHost::TerminalHost(std::shared_ptr<TerminationFlag> flag, bool showProgress)
    : ConversionHost(std::move(flag)), showProgress_(showProgress) {
  if (showProgress_) ticker_ = std::thread([this] { tick(); });
}

TerminalHost::~TerminalHost() {
  finish();
}

void TerminalHost::finish() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  if (showProgress_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
}

void TerminalHost::setPhase(std::u16string_view text, std::int64_t expectedSteps) {
  std::lock_guard lock(mutex_);
  phase_ = Utf8FromUtf16(text);
  expected_ = expectedSteps;
}

// The only message of a run is its key error, which compile reports from the result, with
// the line; the run goes on at once.
void TerminalHost::showMessage(std::u16string_view /*text*/) {}

void TerminalHost::tick() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    draw();
    wake_.wait_for(lock, std::chrono::milliseconds(100));
  }
}

// Called with the mutex held.
void TerminalHost::draw() {
  const std::int64_t done = count();
  constexpr int kWidth = 30;
  if (expected_ > 0) {
    const std::int64_t clamped = done < expected_ ? done : expected_;
    const int filled = static_cast<int>(clamped * kWidth / expected_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '-');
    std::fprintf(stderr, "\r\033[K%s [%s] %3d%% %lld/%lld", phase_.c_str(), bar.c_str(),
                 static_cast<int>(clamped * 100 / expected_), static_cast<long long>(done),
                 static_cast<long long>(expected_));
  } else {
    std::fprintf(stderr, "\r\033[K%s %lld", phase_.c_str(), static_cast<long long>(done));
  }
  std::fflush(stderr);
}

}  // namespace mbgen::cli
