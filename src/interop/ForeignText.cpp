/*
 * Narrows views without copying, so a result lives only as long as the caller's buffer.
 */
#include "interop/ForeignText.h"

namespace mbgen {

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  // Empty or all blanks: nothing is left to keep.
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace mbgen
