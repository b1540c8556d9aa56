#pragma once

#include <cstdint>

#include "base/ConversionHost.h"

namespace mbgen {

// The scan's steps, one per filed entry, handed to the host's counter in batches: each
// hand-over is one atomic addition, so threads that file at once lose no step and do
// not fight over the counter. Every step is handed over by the time the object goes.
class ScanProgress {
 public:
  explicit ScanProgress(ConversionHost& host) : host_(host) {}
  ScanProgress(const ScanProgress&) = delete;
  ScanProgress& operator=(const ScanProgress&) = delete;
  ~ScanProgress() { flush(); }

  void step() {
    if (++pending_ == kBatch) flush();
  }
  void flush() noexcept {
    if (pending_ != 0) host_.stepProgressShared(pending_);
    pending_ = 0;
  }

 private:
  static constexpr std::int64_t kBatch = 1024;
  ConversionHost& host_;
  std::int64_t pending_ = 0;
};

}  // namespace mbgen
