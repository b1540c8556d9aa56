#include "base/SeededHash.h"

#include <exception>
#include <random>

namespace mbgen {

std::uint64_t HashSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t value = 0x2545F4914F6CDD1Du;
    try {
      std::random_device device;
      value ^= static_cast<std::uint64_t>(device()) << 32 | device();
    } catch (const std::exception&) {
      // No source of randomness: the fixed seed.
    }
    return value;
  }();
  return seed;
}

}  // namespace mbgen
