#include "interop/text/DecodeWithIconv.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interop/text/ImportText.h"

namespace mbgen {
namespace {

// Closes the conversion descriptor on every way out.
class Converter {
 public:
  explicit Converter(const std::string& encoding)
      : descriptor_(::iconv_open("UTF-16LE", encoding.c_str())) {
    if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
      throw UnknownEncoding("unknown encoding '" + encoding +
                            "' (the C library's iconv knows GBK and GB18030, for example)");
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { ::iconv_close(descriptor_); }
  iconv_t get() const { return descriptor_; }

 private:
  iconv_t descriptor_;
};

std::size_t LineOf(std::string_view bytes, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

[[noreturn]] void Refuse(std::string_view bytes, std::size_t offset, const std::string& encoding,
                         bool cutShort) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[offset]));
  throw ImportError(LineOf(bytes, offset), offset,
                    (cutShort ? "a " + encoding + " sequence cut short by the end at byte "
                              : "invalid " + encoding + " at byte ") +
                        std::to_string(offset) + " (" + byte + ")");
}

}  // namespace

std::u16string DecodeWithIconv(std::string_view bytes, const std::string& encoding) {
  const Converter converter(encoding);
  // iconv takes a pointer to non-const input but only reads it.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::string out;
  std::size_t used = 0;
  // Chinese text takes about as many bytes in UTF-16 as in GBK; ASCII takes twice as
  // many, and the output doubles when it runs out.
  out.resize(bytes.size() + 64);
  for (bool flushing = false;;) {
    char* next = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t result = flushing
                                   ? ::iconv(converter.get(), nullptr, nullptr, &next, &outLeft)
                                   : ::iconv(converter.get(), &in, &inLeft, &next, &outLeft);
    const int error = errno;
    used = static_cast<std::size_t>(next - out.data());
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    const std::size_t offset = bytes.size() - inLeft;
    if (error == E2BIG) {
      if (out.size() > out.max_size() / 2) throw Error("the text is too large to decode");
      out.resize(out.size() * 2);
    } else if (error == EILSEQ) {
      Refuse(bytes, offset, encoding, false);
    } else if (error == EINVAL) {
      Refuse(bytes, offset, encoding, true);
    } else {
      throw Error("cannot decode " + encoding + ": " + std::strerror(error));
    }
  }
  std::u16string units(used / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                     (static_cast<unsigned char>(out[2 * i + 1]) << 8));
  }
  return units;
}

}  // namespace mbgen
