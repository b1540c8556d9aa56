#pragma once

#include <string_view>

namespace mbgen {

// The text of data/charsets/tonggui.txt and data/charsets/guozi.txt, which the build puts
// into the program (CharacterLists.cpp.in): each file's characters in its order, one a
// line, after a header whose lines begin with #.
std::string_view TongguiList();
std::string_view GuoziList();

}  // namespace mbgen
