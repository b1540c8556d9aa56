#include "cli/WriteWholeFile.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "writer/AtomicFile.h"

namespace mbgen::cli {

bool WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& who) {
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

std::string BytesOfUnits(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(2 * units.size());
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

}  // namespace mbgen::cli
