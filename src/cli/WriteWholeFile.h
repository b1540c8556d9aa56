#pragma once

#include <string>
#include <string_view>

namespace mbgen::cli {

// Writes bytes to path through a temporary file that replaces it only when complete; says
// so on standard error, on behalf of who, and returns false when it cannot.
bool WriteWholeFile(const std::string& path, std::string_view bytes, const std::string& who);

// A source's units as the bytes of its file, each low byte first: on a machine that
// stores them so, their own memory; else written into `scratch`.
std::string_view BytesOfUnits(std::u16string_view units, std::string& scratch);

}  // namespace mbgen::cli
