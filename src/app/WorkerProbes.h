#pragma once

#include <functional>
#include <string_view>

namespace mbgen::app {

// Places at which a worker calls back on its own thread, so that a test can hold a run at a
// known point. Empty functions are not called.
struct WorkerProbes {
  std::function<void()> started;                   // before the termination flag is first read
  std::function<void(std::u16string_view)> phase;  // after a phase text has been handed over
  std::function<void()> waiting;                   // a message is handed over; the wait begins
};

}  // namespace mbgen::app
