#include "analysis/Charsets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/Utf8Text.h"
#include "base/Error.h"
#include "base/Iconv.h"
#include "base/SourceUnits.h"

namespace mbgen {

bool IsHanzi(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F) || c == 0x3007;
}

namespace {

// The hanzi that iconv decodes the two-byte codes lead:trail of `encoding` to, for
// every lead and trail that `wanted` accepts. A code that does not decode is no
// character of the encoding.
template <typename Wanted>
std::vector<char32_t> DecodePairs(const char* encoding, Wanted wanted) {
  IconvConversion decode("UTF-32LE", encoding);
  if (!decode.opened()) {
    throw Error(std::string("iconv cannot decode ") + encoding + ": " + std::strerror(errno));
  }
  std::vector<char32_t> found;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!wanted(lead, trail)) continue;
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[16];
      if (decode.convertPiece({in, 2}, reinterpret_cast<char*>(out), sizeof out) != 4) continue;
      const char32_t c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
      if (IsHanzi(c)) found.push_back(c);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<char32_t> Range(char32_t first, char32_t last) {
  std::vector<char32_t> all;
  for (char32_t c = first; c <= last; ++c) all.push_back(c);
  return all;
}

}  // namespace

std::span<const BuiltinSet> BuiltinCharsets() {
  static constexpr BuiltinSet kSets[] = {
      {"gb2312", "the hanzi of rows 16-87 (6,763)",
       [] {
         return DecodePairs("GB2312", [](unsigned lead, unsigned trail) {
           return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
         });
       }},
      {"gbk", "the hanzi of its two-byte codes (20,924)",
       [] {
         return DecodePairs(
             "GBK", [](unsigned, unsigned trail) { return trail != 0x7F && trail != 0xFF; });
       }},
      {"big5", "levels 1 and 2 (13,053)",
       [] {
         return DecodePairs("BIG5", [](unsigned lead, unsigned trail) {
           const bool leadOk = (lead >= 0xA4 && lead <= 0xC6) || (lead >= 0xC9 && lead <= 0xF9);
           const bool trailOk =
               (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
           return leadOk && trailOk && (lead != 0xF9 || trail <= 0xD5);
         });
       }},
      {"cjk", "U+4E00-U+9FFF", [] { return Range(0x4E00, 0x9FFF); }},
      {"cjk-a", "U+3400-U+4DBF", [] { return Range(0x3400, 0x4DBF); }},
  };
  return kSets;
}

std::span<const std::string_view> DefaultCharsets() {
  static constexpr std::string_view kDefaults[] = {"gb2312", "gbk"};
  return kDefaults;
}

std::optional<Charset> BuiltinCharset(std::string_view name) {
  for (const BuiltinSet& set : BuiltinCharsets()) {
    if (set.name == name) return Charset{std::string(name), set.characters()};
  }
  return std::nullopt;
}

Charset CharsetFromText(std::string_view text, const std::string& path) {
  Charset set;
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
    name.resize(dot);
  }
  set.name = name;
  ForEachCharacter(text, [&](char32_t c) {
    if (!IsBlank(c)) set.characters.push_back(c);
  });
  std::sort(set.characters.begin(), set.characters.end());
  set.characters.erase(std::unique(set.characters.begin(), set.characters.end()),
                       set.characters.end());
  return set;
}

Charset CharsetFromFile(const std::string& path) {
  return CharsetFromText(ReadFileBytes(path), path);
}

}  // namespace mbgen
