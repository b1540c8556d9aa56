/*
 * Writes a finished output in one piece, turning an Error into a report and false, and gives
 * UTF-16 units as the little-endian bytes such an output needs.
 */
#include "cli/WriteWholeFile.h"

#include <sys/stat.h>

#include <bit>

#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "writer/AtomicFile.h"

namespace mbgen::cli {

bool IsNullDevice(const std::string& path) {
  struct stat given {};
  struct stat null {};
  // Device numbers are compared, not names, so a symbolic link to /dev/null counts too.
  return ::stat(path.c_str(), &given) == 0 && S_ISCHR(given.st_mode) &&
         ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && given.st_rdev == null.st_rdev;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, const std::string& who) {
  // How a user tries a run without keeping its output: it is written, to nothing.
  if (IsNullDevice(path)) return true;
  try {
    AtomicFile file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
  } catch (const Error& e) {
    Report(who, "error: " + path + ": " + e.what() + "; nothing was written");
    return false;
  }
  return true;
}

std::string_view BytesOfUnits(std::u16string_view units, std::string& scratch) {
  if constexpr (std::endian::native == std::endian::little) {
    // The result borrows the units' memory, or `scratch` below, and must not outlive either.
    return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
  }
  scratch.clear();
  scratch.reserve(2 * units.size());
  for (char16_t u : units) {
    // 0x4E2D gives the bytes 2D 4E.
    scratch += static_cast<char>(u & 0xFF);
    scratch += static_cast<char>(u >> 8);
  }
  return scratch;
}

}  // namespace mbgen::cli
