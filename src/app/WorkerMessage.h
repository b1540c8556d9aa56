#pragma once

#include <cstdint>
#include <string>

namespace mbgen::app {

// A message a worker waits on until the window has shown it.
struct WorkerMessage {
  enum class Kind {
    Information,  // a key error of the scan
    Failure,      // the run failed; the text gives the reason
  };
  Kind kind = Kind::Information;
  std::u16string text;
  std::int64_t count = 0;  // the counter when the worker asked
};

}  // namespace mbgen::app
