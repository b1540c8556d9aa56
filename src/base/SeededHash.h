#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mbgen {

// The seed of this run's hashes of texts from a file, drawn once: a file cannot be made to
// give many of its texts one hash, which would make finding them again take time as the
// square of their number. No result may depend on it.
std::uint64_t HashSeed();

inline constexpr std::uint64_t kHashMix = 0x9E3779B97F4A7C15u;

// Mixes `text` into the hash `h`, eight bytes at a time, each by a multiplication.
inline std::uint64_t MixText(std::uint64_t h, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += 8) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + i, std::min<std::size_t>(8, text.size() - i));
    h = (h ^ bytes) * kHashMix;
    h ^= h >> 32;
  }
  return h;
}

// All 64 bits of a hash mixed, for its last.
inline std::uint64_t FinishHash(std::uint64_t h) {
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 32);
}

}  // namespace mbgen
