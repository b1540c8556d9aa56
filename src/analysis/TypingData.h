#pragma once

#include <string_view>

namespace mbgen {

// The text of data/pair_equivalence.txt and data/key_distribution.txt, which the build
// puts into the program (TypingData.cpp.in).
std::string_view PairEquivalenceData();
std::string_view KeyDistributionData();

}  // namespace mbgen
