/*
 * Cuts text into views without copying it: a body at line ends, into parts that threads can split
 * apart from each other, and a line at its tabs.
 */
#include "interop/rime/RimeBody.h"

namespace mbgen::rime_body {

void SplitFields(std::string_view line, std::size_t wanted, std::string_view* fields,
                 std::size_t& count) {
  count = 0;
  for (std::size_t begin = 0; count < wanted;) {
    const std::size_t tab = line.find('\t', begin);
    fields[count++] = line.substr(begin, tab == std::string_view::npos ? tab : tab - begin);
    if (tab == std::string_view::npos) break;
    begin = tab + 1;
  }
}

std::vector<std::string_view> Parts(std::string_view text, std::size_t size) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    std::size_t end = text.size();
    // The LF is sought from size on, so a cut part is longer than size: with 4, "ab\ncd\nef" gives
    // "ab\ncd\n" and "ef".
    if (size < text.size()) {
      const std::size_t lf = text.find('\n', size);
      if (lf != std::string_view::npos) end = lf + 1;
    }
    parts.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return parts;
}

bool HoldsHashLine(std::string_view text) {
  return text.starts_with('#') || text.find("\n#") != std::string_view::npos;
}

}  // namespace mbgen::rime_body
