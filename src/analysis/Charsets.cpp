#include "analysis/Charsets.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "analysis/Utf8Text.h"
#include "base/Error.h"
#include "base/SourceUnits.h"

namespace mbgen {

bool IsHanzi(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F) || c == 0x3007;
}

const std::vector<std::string>& BuiltinCharsetNames() {
  static const std::vector<std::string> names = {"gb2312", "gbk", "big5", "cjk", "cjk-a"};
  return names;
}

namespace {

struct IconvCloser {
  void operator()(iconv_t* cd) const {
    iconv_close(*cd);
    delete cd;
  }
};

// The hanzi that iconv decodes the two-byte codes lead:trail of `encoding` to, for
// every lead and trail that `wanted` accepts. A code that does not decode is no
// character of the encoding.
template <typename Wanted>
std::vector<char32_t> DecodePairs(const char* encoding, Wanted wanted) {
  iconv_t cd = iconv_open("UTF-32LE", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw Error(std::string("iconv cannot decode ") + encoding + ": " + std::strerror(errno));
  }
  std::unique_ptr<iconv_t, IconvCloser> closer(new iconv_t(cd));
  std::vector<char32_t> found;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (!wanted(lead, trail)) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      unsigned char out[16];
      char* inAt = in;
      char* outAt = reinterpret_cast<char*>(out);
      std::size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
          inLeft != 0 || sizeof out - outLeft != 4) {
        continue;
      }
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

std::optional<Charset> BuiltinCharset(const std::string& name) {
  if (name == "gb2312") {
    return Charset{name, DecodePairs("GB2312", [](unsigned lead, unsigned trail) {
                     return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
                   })};
  }
  if (name == "gbk") {
    return Charset{name, DecodePairs("GBK", [](unsigned, unsigned trail) {
                     return trail != 0x7F && trail != 0xFF;
                   })};
  }
  if (name == "big5") {
    return Charset{
        name, DecodePairs("BIG5", [](unsigned lead, unsigned trail) {
          const bool leadOk = (lead >= 0xA4 && lead <= 0xC6) || (lead >= 0xC9 && lead <= 0xF9);
          const bool trailOk = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
          return leadOk && trailOk && (lead != 0xF9 || trail <= 0xD5);
        })};
  }
  if (name == "cjk") return Charset{name, Range(0x4E00, 0x9FFF)};
  if (name == "cjk-a") return Charset{name, Range(0x3400, 0x4DBF)};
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
