#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/ConversionHost.h"

namespace mbgen::cli {

// The command line's host: a progress bar with the phase text on standard error, redrawn
// a few times a second by a ticker thread, only when standard error is a terminal.
class TerminalHost final : public ConversionHost {
 public:
  TerminalHost(std::shared_ptr<TerminationFlag> flag, bool showProgress);
  ~TerminalHost() override;

  void setPhase(std::u16string_view text, std::int64_t expectedSteps = 0) override;
  void showMessage(std::u16string_view text) override;

  // Stops the bar and clears its line.
  void finish();

 private:
  void tick();
  void draw();

  bool showProgress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string phase_;
  std::int64_t expected_ = 0;
  std::thread ticker_;
};

}  // namespace mbgen::cli
