#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mbgen {

// A set of characters that a table is measured against, its characters ascending.
struct Charset {
  std::string name;
  std::vector<char32_t> characters;
};

// Whether a character counts as a hanzi: U+3400..U+4DBF, U+4E00..U+9FFF, U+F900..U+FAFF,
// U+20000..U+3134F, or U+3007.
bool IsHanzi(char32_t c);

// A set built in: its name, what it holds in a few words for a help ("the hanzi of rows
// 16-87 (6,763)"), and how its characters are found (ascending).
struct BuiltinSet {
  std::string_view name;
  std::string_view holds;
  std::vector<char32_t> (*characters)();
};

// The sets built in, in the order a help or a message names them: gb2312, gbk, big5 (of the
// encodings); tonggui, tonggui1, tonggui2, guozi (of the lists of data/charsets); cjk and
// cjk-a to cjk-j (the blocks of CJK unified ideographs, as far as Unicode 18.0 fills
// them); cjk-to-a to cjk-to-j (cjk and the extensions from A up to that letter).
std::span<const BuiltinSet> BuiltinCharsets();

// The sets a table is measured against when none is named: gb2312 and gbk.
std::span<const std::string_view> DefaultCharsets();

// A set built in, by name; none for another name. The sets of an encoding are what the C
// library's iconv decodes its two-byte codes to: gb2312 the hanzi of rows 16 to 87,
// gbk the hanzi of every two-byte code, big5 the hanzi of levels 1 and 2 (lead bytes A4
// to C6 and C9 to F9, up to F9D5). tonggui is the 8,105 characters of the 通用规范汉字表,
// tonggui1 its level 1 (its first 3,500), tonggui2 its levels 1 and 2 (its first 6,500);
// guozi the 4,808 of the 常用國字標準字體表. Throws Error when iconv lacks the encoding.
std::optional<Charset> BuiltinCharset(std::string_view name);

// A set of one's own: every character of a UTF-8 text except blanks and line ends, once
// each, named after the file without its folder and extension. Throws Error when the file
// cannot be read or is no UTF-8.
Charset CharsetFromText(std::string_view text, const std::string& path);
Charset CharsetFromFile(const std::string& path);

}  // namespace mbgen
