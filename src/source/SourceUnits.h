#pragma once

#include <string>
#include <vector>

namespace mbgen {

// A source as its 16-bit little-endian units; unit 0 is the first two bytes. A trailing
// odd byte is never read.
using SourceUnits = std::vector<char16_t>;

// Reads the whole file. Throws Error with the reason ("cannot open: ...", "is a folder",
// "read failed: ...") when it cannot. A source of 2^31 units or more is refused, since
// positions in a source are signed 32-bit.
SourceUnits LoadSourceUnits(const std::string& path);

// The same from bytes already in memory (tests, fuzzing).
SourceUnits UnitsFromBytes(const void* data, std::size_t size);

}  // namespace mbgen
