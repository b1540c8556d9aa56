#pragma once

#include <string>
#include <string_view>

#include "base/Error.h"

namespace mbgen {

// An encoding name that the C library's iconv does not know.
class UnknownEncoding : public Error {
 public:
  using Error::Error;
};

// Decodes text in a named encoding that the C library's iconv knows (GBK and GB18030 are
// the common ones for older tables) into UTF-16 units. Throws ImportError with the line
// and byte offset of the first byte that does not decode, or of a sequence cut short by
// the end of the text; UnknownEncoding when iconv has no such encoding.
std::u16string DecodeWithIconv(std::string_view bytes, const std::string& encoding);

}  // namespace mbgen
