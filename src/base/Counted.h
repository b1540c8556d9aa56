#pragma once

#include <cstdint>
#include <string>

namespace mbgen {

// A count with its noun, as English has it: "1 entry", "38 entries", "0 entries".
inline std::string Counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace mbgen
