#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mbgen::app {

// A new counter value and, at a phase change, the phase text that goes with it.
struct LabelUpdate {
  std::int64_t count = 0;
  std::optional<std::u16string> phase;
};

}  // namespace mbgen::app
