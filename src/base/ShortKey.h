#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mbgen {

// A text as a number: its first 7 bytes and, in the top byte, its size (8 for any
// longer). Two texts of at most 7 bytes are equal exactly when their numbers are; longer
// ones with the same number must still be compared. The top bit is never set.
inline std::uint64_t ShortKey(std::string_view text) {
  std::uint64_t key = 0;
  if (!text.empty()) std::memcpy(&key, text.data(), std::min<std::size_t>(7, text.size()));
  return key | static_cast<std::uint64_t>(std::min<std::size_t>(8, text.size())) << 56;
}

}  // namespace mbgen
