#pragma once

#include <string>
#include <string_view>

#include "format/BucketOfCode.h"

namespace mbgen {

// What the scanner shows after the word and code of an entry that has no bucket, and
// what the lint quotes for it.
inline constexpr std::u16string_view kKeyError1 = u"码表中的码元越界 addr1";  // first unit
inline constexpr std::u16string_view kKeyError2 = u"码表中码元越界 addr2";    // second unit

constexpr std::u16string_view KeyErrorText(layout::KeyFault fault) {
  return fault == layout::KeyFault::FirstUnit ? kKeyError1 : kKeyError2;
}

// Why the code of a line has no bucket, in words, for the line number and the sentence
// that follow a key-error message.
std::string KeyErrorSentence(std::u16string_view code, layout::KeyFault fault);

}  // namespace mbgen
