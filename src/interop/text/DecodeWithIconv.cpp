/*
 * Decodes bytes of a named encoding into UTF-16 units through iconv. The target names its byte
 * order, so the output can be put together from byte pairs in the same way on any machine.
 * Failures leave as exceptions: an encoding iconv cannot open, input that is invalid or cut short,
 * with its line and offset, and other errors with the system's message.
 */
#include "interop/text/DecodeWithIconv.h"

#include <cstdio>
#include <cstring>

#include "base/Iconv.h"
#include "base/TextLines.h"
#include "interop/text/ImportText.h"

namespace mbgen {
namespace {

[[noreturn]] void Refuse(std::string_view bytes, std::size_t offset, const std::string& encoding,
                         bool cutShort) {
  char byte[8];
  // Without the cast a byte such as 0x81 could be negative as a char and print as 0xFFFFFF81.
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[offset]));
  throw ImportError(LineOfOffset(bytes, offset), offset,
                    (cutShort ? "a " + encoding + " sequence cut short by the end at byte "
                              : "invalid " + encoding + " at byte ") +
                        std::to_string(offset) + " (" + byte + ")");
}

}  // namespace

std::u16string DecodeWithIconv(std::string_view bytes, const std::string& encoding) {
  IconvConversion conversion("UTF-16LE", encoding.c_str());
  if (!conversion.opened()) {
    throw UnknownEncoding("unknown encoding '" + encoding +
                          "' (the C library's iconv knows GBK and GB18030, for example)");
  }
  // Chinese text takes about as many bytes in UTF-16 as in GBK; ASCII takes twice as
  // many, and the output doubles when it runs out.
  const IconvConversion::Result result = conversion.convertAll(bytes, bytes.size() + 64);
  switch (result.outcome) {
    case IconvConversion::Result::Converted:
      break;
    case IconvConversion::Result::Invalid:
      // Refuse does not return, so this case cannot run on into the next.
      Refuse(bytes, result.stoppedAt, encoding, false);
    case IconvConversion::Result::CutShort:
      Refuse(bytes, result.stoppedAt, encoding, true);
    case IconvConversion::Result::Failed:
      throw Error("cannot decode " + encoding + ": " + std::strerror(result.error));
  }
  const std::string& out = result.bytes;
  const std::size_t used = out.size();
  std::u16string units(used / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The low byte comes first: 60 4F gives 0x4F60. A character beyond U+FFFF arrives as two
    // units, and both are kept.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                     (static_cast<unsigned char>(out[2 * i + 1]) << 8));
  }
  return units;
}

}  // namespace mbgen
