#pragma once

#include <cstddef>

namespace mbgen {

// The number of processors this process may run on (its affinity mask, as taskset or a
// container sets it), at least 1.
std::size_t UsableCores();

}  // namespace mbgen
