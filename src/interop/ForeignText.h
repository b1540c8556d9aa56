#pragma once

#include <cstddef>
#include <string_view>

#include "base/TextLines.h"

namespace mbgen {

// The text after a UTF-8 byte-order mark, if there is one.
std::string_view WithoutByteOrderMark(std::string_view text);

// The text without blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace mbgen
