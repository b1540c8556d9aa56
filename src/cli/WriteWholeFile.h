#pragma once

#include <string>
#include <string_view>

namespace mbgen::cli {

// Writes bytes to path through a temporary file that replaces it only when complete; says
// so on standard error, on behalf of who, and returns false when it cannot. The null
// device (/dev/null, or a path to it) takes them as it is: nothing is kept.
// Whether the path is the null device, which discards what is written to it.
bool IsNullDevice(const std::string& path);

bool WriteWholeFile(const std::string& path, std::string_view bytes, const std::string& who);

// A source's units as the bytes of its file, each low byte first: on a machine that
// stores them so, their own memory; else written into `scratch`.
std::string_view BytesOfUnits(std::u16string_view units, std::string& scratch);

}  // namespace mbgen::cli
