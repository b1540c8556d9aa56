#pragma once

#include <string>
#include <string_view>

#include "format/BucketOfCode.h"

namespace mbgen {

// Why the code of a line has no bucket, in words, for the line number and the sentence
// that follow a key-error message.
std::string KeyErrorSentence(std::u16string_view code, layout::KeyFault fault);

}  // namespace mbgen
