#include "base/Utf16.h"

#include <utf8.h>

#include <iterator>

namespace mbgen {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}
bool IsHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The bytes that one replacement character stands for, at the start of `rest`, which is not
// valid UTF-8 there: a whole sequence when its lead and trail bytes are in place (its value
// is overlong, a surrogate or beyond U+10FFFF), else the one byte.
std::size_t InvalidLength(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  const std::size_t length =
      lead >= 0xE0 && lead < 0xF0 ? 3 : (lead >= 0xF0 && lead < 0xF5 ? 4 : 1);
  if (length > rest.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  auto put = std::back_inserter(out);
  std::size_t run = 0;  // where the units not yet written begin
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsSurrogate(text[i])) continue;
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
      continue;
    }
    utf8::unchecked::utf16to8(text.begin() + run, text.begin() + i, put);
    utf8::unchecked::append(kReplacement, put);
    run = i + 1;
  }
  utf8::unchecked::utf16to8(text.begin() + run, text.end(), put);
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  AppendUtf16(out, text);
  return out;
}

void AppendUtf16(std::u16string& out, std::string_view text) {
  auto put = std::back_inserter(out);
  while (!text.empty()) {
    const auto invalid = utf8::find_invalid(text.begin(), text.end());
    utf8::unchecked::utf8to16(text.begin(), invalid, put);
    const std::size_t valid = static_cast<std::size_t>(invalid - text.begin());
    text.remove_prefix(valid);
    if (text.empty()) break;
    out += static_cast<char16_t>(kReplacement);
    text.remove_prefix(InvalidLength(text));
  }
}

std::size_t FirstInvalidUtf8(std::string_view text) {
  const auto invalid = utf8::find_invalid(text.begin(), text.end());
  return invalid == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(invalid - text.begin());
}

bool IsValidUtf8(std::string_view text) {
  return utf8::is_valid(text.begin(), text.end());
}

}  // namespace mbgen
