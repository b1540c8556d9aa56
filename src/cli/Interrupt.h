#pragma once

#include <memory>

#include "base/ConversionHost.h"

namespace mbgen::cli {

// While alive, Ctrl-C (SIGINT) sets the flag instead of ending the process; a second
// Ctrl-C ends it as usual. Nothing is damaged either way: the output appears only whole.
// Once it is gone the outcome of the run stands: a first Ctrl-C until the process exits
// changes nothing, so that the exit status says what was done.
class InterruptToFlag {
 public:
  explicit InterruptToFlag(std::shared_ptr<TerminationFlag> flag);
  InterruptToFlag(const InterruptToFlag&) = delete;
  InterruptToFlag& operator=(const InterruptToFlag&) = delete;
  ~InterruptToFlag();

 private:
  std::shared_ptr<TerminationFlag> flag_;
};

}  // namespace mbgen::cli
