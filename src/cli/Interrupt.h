#pragma once

#include <memory>

#include "base/ConversionHost.h"

namespace mbgen::cli {

// While alive, Ctrl-C (SIGINT) sets the flag instead of ending the process; a second
// Ctrl-C ends it as usual. Nothing is damaged either way: the output appears only whole.
// Once it ends, the outcome of the run is decided (the table is in place or it is not),
// so from then until the process exits a Ctrl-C changes nothing: the exit status always
// tells what became of the table.
class InterruptToFlag {
 public:
  explicit InterruptToFlag(std::shared_ptr<TerminationFlag> flag);
  InterruptToFlag(const InterruptToFlag&) = delete;
  InterruptToFlag& operator=(const InterruptToFlag&) = delete;
  ~InterruptToFlag();
};

}  // namespace mbgen::cli
