#include "analysis/Charsets.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "analysis/CharacterLists.h"
#include "analysis/Utf8Text.h"
#include "base/Error.h"
#include "base/Iconv.h"
#include "base/SourceUnits.h"

namespace mbgen {

// Whole ranges are tested, not assigned characters, so an unassigned code point inside one counts
// too.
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

// The blocks of CJK unified ideographs, each from its first code point to the last one
// Unicode 18.0 fills (not to the block's nominal end, whose unassigned code points no table
// can cover), in the order of their letters, which the cumulative sets follow (I lies
// between F and G by code point, but comes after H).
struct Block {
  char32_t first;
  char32_t last;
};
constexpr Block kBasic{0x4E00, 0x9FFF};
constexpr Block kExtensions[] = {
    {0x3400, 0x4DBF},    // A
    {0x20000, 0x2A6DF},  // B
    {0x2A700, 0x2B73F},  // C
    {0x2B740, 0x2B81E},  // D
    {0x2B820, 0x2CEAD},  // E
    {0x2CEB0, 0x2EBE0},  // F
    {0x30000, 0x3134A},  // G
    {0x31350, 0x323AF},  // H
    {0x2EBF0, 0x2EE5D},  // I
    {0x323B0, 0x33479},  // J
};

std::vector<char32_t> Range(Block block) {
  std::vector<char32_t> all;
  for (char32_t c = block.first; c <= block.last; ++c) all.push_back(c);
  return all;
}

// The basic block and the extensions from A to `letter`, ascending.
std::vector<char32_t> UpTo(char letter) {
  std::vector<char32_t> all = Range(kBasic);
  for (int k = 0; k <= letter - 'a'; ++k) {
    const std::vector<char32_t> block = Range(kExtensions[k]);
    all.insert(all.end(), block.begin(), block.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

// The first `count` characters of a list built in (all of them for none), ascending; its
// header, the lines that begin with #, left out.
std::vector<char32_t> Listed(std::string_view list, std::size_t count = SIZE_MAX) {
  std::vector<char32_t> found;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\n', at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view line = list.substr(at, end - at);
    if (!line.starts_with('#')) {
      ForEachCharacter(line, [&](char32_t c) {
        if (!IsBlank(c) && found.size() < count) found.push_back(c);
      });
    }
    at = end + 1;
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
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
      {"tonggui", "通用规范汉字表, all three levels (8,105)", [] { return Listed(TongguiList()); }},
      {"tonggui1", "通用规范汉字表, level 1 (3,500)", [] { return Listed(TongguiList(), 3500); }},
      {"tonggui2", "通用规范汉字表, levels 1 and 2 (6,500)",
       [] { return Listed(TongguiList(), 6500); }},
      {"guozi", "常用國字標準字體表 (4,808)", [] { return Listed(GuoziList()); }},
      {"cjk", "U+4E00-U+9FFF", [] { return Range(kBasic); }},
      {"cjk-a", "U+3400-U+4DBF", [] { return Range(kExtensions[0]); }},
      {"cjk-b", "U+20000-U+2A6DF (42,720)", [] { return Range(kExtensions[1]); }},
      {"cjk-c", "U+2A700-U+2B73F (4,160)", [] { return Range(kExtensions[2]); }},
      {"cjk-d", "U+2B740-U+2B81E (223)", [] { return Range(kExtensions[3]); }},
      {"cjk-e", "U+2B820-U+2CEAD (5,774)", [] { return Range(kExtensions[4]); }},
      {"cjk-f", "U+2CEB0-U+2EBE0 (7,473)", [] { return Range(kExtensions[5]); }},
      {"cjk-g", "U+30000-U+3134A (4,939)", [] { return Range(kExtensions[6]); }},
      {"cjk-h", "U+31350-U+323AF (4,192)", [] { return Range(kExtensions[7]); }},
      {"cjk-i", "U+2EBF0-U+2EE5D (622)", [] { return Range(kExtensions[8]); }},
      {"cjk-j", "U+323B0-U+33479 (4,298)", [] { return Range(kExtensions[9]); }},
      {"cjk-to-a", "cjk and cjk-a (27,584)", [] { return UpTo('a'); }},
      {"cjk-to-b", "cjk and cjk-a to cjk-b (70,304)", [] { return UpTo('b'); }},
      {"cjk-to-c", "cjk and cjk-a to cjk-c (74,464)", [] { return UpTo('c'); }},
      {"cjk-to-d", "cjk and cjk-a to cjk-d (74,687)", [] { return UpTo('d'); }},
      {"cjk-to-e", "cjk and cjk-a to cjk-e (80,461)", [] { return UpTo('e'); }},
      {"cjk-to-f", "cjk and cjk-a to cjk-f (87,934)", [] { return UpTo('f'); }},
      {"cjk-to-g", "cjk and cjk-a to cjk-g (92,873)", [] { return UpTo('g'); }},
      {"cjk-to-h", "cjk and cjk-a to cjk-h (97,065)", [] { return UpTo('h'); }},
      {"cjk-to-i", "cjk and cjk-a to cjk-i (97,687)", [] { return UpTo('i'); }},
      {"cjk-to-j", "cjk and cjk-a to cjk-j (101,985)", [] { return UpTo('j'); }},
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
  // Each character is marked once as it is read, not held once for each time it stands: a
  // file of hundreds of megabytes names some tens of thousands of characters.
  constexpr char32_t kCodePoints = 0x110000;
  std::vector<bool> seen(kCodePoints);
  std::vector<char32_t> beyond;  // none of a decoded text; kept in order all the same
  ForEachCharacter(text, [&](char32_t c) {
    if (IsBlank(c)) return;
    if (c < kCodePoints) {
      seen[c] = true;
    } else {
      beyond.push_back(c);
    }
  });
  for (char32_t c = 0; c < kCodePoints; ++c) {
    if (seen[c]) set.characters.push_back(c);
  }
  std::sort(beyond.begin(), beyond.end());
  beyond.erase(std::unique(beyond.begin(), beyond.end()), beyond.end());
  set.characters.insert(set.characters.end(), beyond.begin(), beyond.end());
  return set;
}

Charset CharsetFromFile(const std::string& path) {
  return CharsetFromText(ReadFileBytes(path), path);
}

}  // namespace mbgen
