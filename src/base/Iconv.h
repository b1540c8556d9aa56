#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mbgen {

// The one wrapper of the C library's iconv: a conversion from one encoding to another,
// closed on every way out.
class IconvConversion {
 public:
  // Not opened() when iconv knows no conversion from `from` to `to`.
  IconvConversion(const char* to, const char* from);
  IconvConversion(const IconvConversion&) = delete;
  IconvConversion& operator=(const IconvConversion&) = delete;
  ~IconvConversion();

  bool opened() const;

  // Converts a short piece on its own, from the initial state, into `out`: the bytes
  // written, or npos when the piece does not convert whole or more than `room` bytes
  // would be needed.
  std::size_t convertPiece(std::string_view piece, char* out, std::size_t room);

  // What converting a whole text gave: every byte converted, or where and why it stopped.
  struct Result {
    enum Outcome { Converted, Invalid, CutShort, Failed } outcome = Converted;
    std::string bytes;          // the output, up to where it stopped
    std::size_t stoppedAt = 0;  // Invalid, CutShort: the offset of the first byte not converted
    int error = 0;              // Failed: errno
  };
  // The whole text, the output growing as it needs; `expected` is a first guess of its size.
  Result convertAll(std::string_view text, std::size_t expected);

 private:
  void* descriptor_;
};

}  // namespace mbgen
