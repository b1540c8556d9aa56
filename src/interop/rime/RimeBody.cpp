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

}  // namespace mbgen::rime_body
