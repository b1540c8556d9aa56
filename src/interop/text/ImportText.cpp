/*
 * Turns the raw bytes of a text into UTF-16 units that begin with one byte-order mark and end each
 * line feed's line with CR LF. One entry point picks the decoder from the leading bytes, the other
 * takes a named encoding and hands the bytes to iconv. Both pass the decoded units, without their
 * mark, to one shared step that writes the mark and line ends and records what it changed. Input
 * that does not decode leaves as an exception, so no partial result is returned.
 */
#include "interop/text/ImportText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "base/TextLines.h"
#include "base/Utf16.h"
#include "interop/text/DecodeWithIconv.h"

namespace mbgen {
namespace {

// The units after a byte-order mark of two bytes.
std::u16string FromUtf16(std::string_view all, bool bigEndian) {
  const std::string_view bytes = all.substr(2);
  if (bytes.size() % 2 != 0) {
    // The offset is that of the unpaired last byte: FF FE 41 reports 2.
    throw ImportError(0, all.size() - 1,
                      "the text is UTF-16 by its byte-order mark but has an odd number of bytes");
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The casts to unsigned char keep bytes from 0x80 up from sign-extending into the other half.
    // Big-endian 4E 2D gives lo 0x2D and hi 0x4E, so the unit 0x4E2D.
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    units[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  return units;
}

std::u16string FromUtf8(std::string_view all, std::size_t skip) {
  const std::string_view text = all.substr(skip);
  const std::size_t invalid = FirstInvalidUtf8(text);
  if (invalid != std::string_view::npos) {
    // Counted from the start of the input, mark included, as ImportError expects.
    const std::size_t offset = skip + invalid;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(all[offset]));
    throw ImportError(LineOfOffset(all, offset), offset,
                      "invalid UTF-8 at byte " + std::to_string(offset) + " (" + byte + ")");
  }
  return Utf16FromUtf8(text);
}

// The units of a source from the text's own units: a byte-order mark first, and every
// line ended by CR LF.
ImportedText SourceFromText(std::u16string_view text, std::string encoding) {
  ImportedText result;
  result.encoding = std::move(encoding);
  // The 3 covers the mark and a final CR LF; the sixteenth is room for added CRs, and more of them
  // only cost a reallocation.
  result.units.reserve(text.size() + text.size() / 16 + 3);
  result.units += kByteOrderMark;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In CR LF LF the second LF follows an LF, so it alone gains a CR and the count is 1. A CR
    // without LF passes unchanged.
    if (text[i] == kLF && (i == 0 || text[i - 1] != kCR)) {
      result.units += kCR;
      ++result.lineEndsConverted;
    }
    result.units += text[i];
  }
  // Empty text stays a lone mark, with no line added.
  if (!text.empty() && text.back() != kLF) {
    result.units += u"\r\n";
    result.lineEndAdded = true;
  }
  return result;
}

}  // namespace

ImportedText ImportText(std::string_view bytes, const std::string& encoding) {
  // A mark says what the text is; another encoding would read the mark as characters.
  struct Mark {
    std::string_view bytes;
    const char* encoding;
    const char* shown;
  };
  constexpr Mark kMarks[] = {{"\xEF\xBB\xBF", "UTF-8", "EF BB BF"},
                             {"\xFF\xFE", "UTF-16LE", "FF FE"},
                             {"\xFE\xFF", "UTF-16BE", "FE FF"}};
  std::string named = encoding;
  // Only this copy is upper-cased for the comparison; iconv and the result get the name as the
  // caller wrote it.
  for (char& c : named) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Mark& mark : kMarks) {
    const std::string own = mark.encoding;
    if (bytes.starts_with(mark.bytes) && named != own && named != "UTF-16" &&
        !(own == "UTF-8" && named == "UTF8")) {
      throw ImportError(1, 0,
                        std::string("the text begins with the byte-order mark of ") +
                            mark.encoding + " (" + mark.shown + "), so it is no " + encoding +
                            ": import it without --encoding");
    }
  }
  std::u16string text = DecodeWithIconv(bytes, encoding);
  // GB18030 has a byte-order mark of its own; the source gets the one of UTF-16LE.
  std::u16string_view body(text);
  // Without this the result would begin with two marks.
  if (!body.empty() && body.front() == kByteOrderMark) body.remove_prefix(1);
  return SourceFromText(body, encoding);
}

ImportedText ImportText(std::string_view bytes) {
  const char* encoding = "";
  std::u16string text;
  auto startsWith = [&](std::string_view prefix) {
    // substr clamps to the input's length, so input shorter than the mark simply does not match.
    return bytes.substr(0, prefix.size()) == prefix;
  };
  if (startsWith("\xEF\xBB\xBF")) {
    encoding = "UTF-8 with byte-order mark";
    text = FromUtf8(bytes, 3);
  } else if (startsWith("\xFE\xFF")) {
    encoding = "UTF-16BE";
    text = FromUtf16(bytes, true);
  } else if (startsWith("\xFF\xFE")) {
    encoding = "UTF-16LE";
    text = FromUtf16(bytes, false);
  } else {
    encoding = "UTF-8";
    text = FromUtf8(bytes, 0);
  }
  return SourceFromText(text, encoding);
}

}  // namespace mbgen
