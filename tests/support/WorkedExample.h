#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Fixtures.h"

// The two worked examples (the example table of the file format and the example source),
// each typed out once for every test.
namespace mbgen::test {

// The worked example of the file format (docs/format.md): a small source without rules,
// keys a and b, maximum code length 1, and the entries 一 a, 丁 ab, 七 b, 万丈 ba. Its
// file holds 4 entries in an entry section of 38 bytes.
inline const std::vector<std::u16string_view> kWorkedExampleEntries = {u"一a", u"丁ab", u"七b",
                                                                       u"万丈ba"};

inline std::vector<std::u16string_view> WorkedExampleLines() {
  std::vector<std::u16string_view> lines = {u"Name=例",    u"MaxCodes=1", u"UsedCodes=ab",
                                            u"WildChar=z", u"NumRules=0", u"[Text]"};
  lines.insert(lines.end(), kWorkedExampleEntries.begin(), kWorkedExampleEntries.end());
  return lines;
}

inline std::u16string WorkedExample() {
  return SourceText(WorkedExampleLines());
}

// The example source of the source format: 26 keys, maximum code length 4, two rules, and
// the entries 甲 a (formation code abcd), 乙 b (bcde) and 甲乙 abbc.
inline const std::vector<std::u16string_view> kSourceExampleLines = {
    u"Name=示例",
    u"MaxCodes=4",
    u"MaxElement=1",
    u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
    u"WildChar=z",
    u"NumRules=2",
    u"ce2=p11+p12+p21+p22",
    u"ca4=p11+p21+p31+n11",
    u"[Text]",
    u"甲a abcd",
    u"乙b bcde",
    u"甲乙abbc"};

inline std::u16string SourceExample() {
  return SourceText(kSourceExampleLines);
}

}  // namespace mbgen::test
