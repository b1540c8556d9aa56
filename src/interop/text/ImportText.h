#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Error.h"

namespace mbgen {

// A text that cannot be imported: where and why.
class ImportError : public Error {
 public:
  ImportError(std::size_t line, std::uint64_t offset, const std::string& message)
      : Error(message), line_(line), offset_(offset) {}
  std::size_t line() const { return line_; }        // from 1; 0 when it has none
  std::uint64_t offset() const { return offset_; }  // byte offset in the input

 private:
  std::size_t line_;
  std::uint64_t offset_;
};

struct ImportedText {
  std::u16string units;               // the byte-order mark, then the text with CR LF line ends
  std::string encoding;               // what the input was found to be, or was said to be
  std::size_t lineEndsConverted = 0;  // LF alone, now CR LF
  bool lineEndAdded = false;          // the last line had none
};

// Turns UTF-8 (with or without its byte-order mark), UTF-16BE or UTF-16LE text (each with
// its byte-order mark) with LF or CR LF line ends into the units of a source: UTF-16LE
// with byte-order mark, every line ending in CR LF. Throws ImportError for invalid UTF-8
// and for UTF-16 text with an odd number of bytes.
ImportedText ImportText(std::string_view bytes);

// The same for text in the named encoding (GBK, GB18030: see DecodeWithIconv), which is
// taken as given rather than found from the first bytes. A text that begins with the
// byte-order mark of UTF-8 or UTF-16 is refused (ImportError) unless it is that one's.
ImportedText ImportText(std::string_view bytes, const std::string& encoding);

}  // namespace mbgen
