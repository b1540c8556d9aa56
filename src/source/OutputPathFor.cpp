/*
 * Derives the default table path from the source path by looking only at the end of the file name.
 */
#include "source/OutputPathFor.h"

#include <cctype>
#include <string_view>

namespace mbgen {
namespace {

// Only the part after the last slash counts, so a directory name cannot supply the letters.
bool FileNameEndsInTxt(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() < 3) return false;
  const std::string_view tail = name.substr(name.size() - 3);
  constexpr std::string_view kTxt = "txt";
  for (std::size_t i = 0; i < 3; ++i) {
    // The cast keeps bytes above 127 from reaching tolower as negative values.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kTxt[i]) return false;
  }
  return true;
}

}  // namespace

std::string OutputPathFor(const std::string& sourcePath) {
  if (FileNameEndsInTxt(sourcePath)) return sourcePath.substr(0, sourcePath.size() - 3) + "mb";
  return sourcePath + ".mb";
}

}  // namespace mbgen
