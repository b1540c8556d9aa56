#pragma once

#include <string>
#include <string_view>

namespace mbgen::cli {

// Writes bytes to path through a temporary file that replaces it only when complete; says
// so on standard error, on behalf of who, and returns false when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& who);

// A source's units as the bytes of its file, each low byte first.
std::string BytesOfUnits(std::u16string_view units);

}  // namespace mbgen::cli
