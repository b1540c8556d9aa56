#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/SourceUnits.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"
#include "support/WorkedExample.h"
#include "writer/ByteSink.h"
#include "writer/WriteCodeTable.h"

namespace mbgen::test {

// Compiles a source in memory as `mbgen compile` does and returns the file's bytes.
inline std::string CompileToBytes(std::u16string_view source, bool sorted) {
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  if (!d.convertible()) throw std::runtime_error("fixture rejected: " + d.message);
  TSourceSettings settings = d.settings;
  Tmbstruct model;
  InitModel(model, settings, d.name, d.wildcardText, sorted);
  RecordingHost host;
  ScanTextBlock(source, settings, model, host);
  MemorySink sink;
  if (!WriteCodeTable(model, sink, host)) throw std::runtime_error("write did not complete");
  return std::string(sink.bytes.begin(), sink.bytes.end());
}

// A source of `count` random lines over the key set: words of one to four characters
// (single characters of the ranges and outside them, a character outside the Basic
// Multilingual Plane, CR pairs), codes of one to six units (some with a second unit that
// is not a key: a capital, a unit of 128 or more, a punctuation mark), second codes of
// every length for single characters, repeated lines, and lines the scanner drops.
// Without crPairs, every CR of the source is that of a line end.
inline std::u16string RandomSource(
    std::uint32_t seed, std::size_t count,
    std::u16string_view keys = u"',-./0123456789;=abcdefghijklmnopqrstuvwxyz", int maxCodes = 4,
    bool crPairs = true) {
  std::mt19937 random(seed);
  auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  auto key = [&] { return keys[pick(keys.size())]; };
  const std::u16string notKeys = u"ABZ国é_@";
  auto word = [&] {
    static const char16_t pool[] = {u'一', u'丁', u'中', u'国',     u'、',     u'㈠',
                                    u'〇', u'é',  u'兀', u'\xE001', u'\xFE30', u'啡'};
    std::u16string w;
    const std::size_t length = 1 + pick(4);
    for (std::size_t i = 0; i < length; ++i) {
      if (pick(40) == 0) {
        w += u"\U0002000B";  // two units
      } else if (crPairs && pick(60) == 0) {
        w += u"\r ";  // a CR pair: the unit after the CR is not classified
      } else {
        w += pick(2) == 0 ? pool[pick(std::size(pool))]
                          : static_cast<char16_t>(0x4E00 + pick(0x5200));
      }
    }
    return w;
  };
  auto code = [&] {
    std::u16string c(1, key());
    const std::size_t length = 1 + pick(6);
    for (std::size_t i = 1; i < length; ++i)
      c += (i == 1 && pick(8) == 0) ? notKeys[pick(notKeys.size())] : key();
    return c;
  };
  std::vector<std::u16string> lines{
      u"Name=随机",
      u"MaxCodes=" + std::u16string(1, static_cast<char16_t>(u'0' + maxCodes)),
      u"UsedCodes=" + std::u16string(keys),
      u"WildChar=~",
      u"NumRules=1",
      u"ca3=p11+p21+n11",
      u"[Text]"};
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t kind = pick(20);
    if (kind == 0 && lines.size() > 8) {
      lines.push_back(lines[8 + pick(lines.size() - 8)]);  // repeated word for word
    } else if (kind == 1) {
      lines.push_back(word() + u" " + code());  // a space before the code: dropped
    } else if (kind == 2) {
      lines.push_back(u"");
    } else {
      std::u16string line = word() + code();
      if (line.size() > 0 && pick(2) == 0) {
        std::u16string second;
        for (std::size_t i = pick(7); i > 0; --i) second += key();
        line += u" " + second;
      }
      lines.push_back(line);
    }
  }
  std::u16string text(1, u'\xFEFF');
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return text;
}

}  // namespace mbgen::test

namespace mbgen::test {

struct SourceFixture {
  std::string name;
  std::u16string source;
};

// Sources of every shape the compiler meets; each is compiled sorted and unsorted.
inline std::vector<SourceFixture> AllSourceFixtures() {
  std::vector<SourceFixture> all;
  all.push_back({"worked example", WorkedExample()});
  all.push_back({"two rules", SourceExample()});
  {
    const std::string demo = ReadFile(std::string(MBGEN_SOURCE_DIR) + "/examples/demo.txt");
    const SourceUnits units = UnitsFromBytes(demo.data(), demo.size());
    all.push_back({"examples/demo.txt", std::u16string(units.begin(), units.end())});
  }
  all.push_back({"no entries", SourceText({u"Name=空", u"MaxCodes=4", u"UsedCodes=abc",
                                           u"WildChar=z", u"NumRules=0", u"[Text]"})});
  all.push_back({"maximum code length 0",
                 SourceText({u"Name=零", u"MaxCodes=0", u"UsedCodes=abc", u"WildChar=z",
                             u"NumRules=0", u"[Text]", u"一a", u"丁ab abc", u"七cba"})});
  all.push_back({"key error after two entries",
                 SourceText({u"Name=错", u"MaxCodes=4", u"UsedCodes=abc", u"WildChar=z",
                             u"NumRules=0", u"[Text]", u"一a", u"丁ab", u"七x", u"万c"})});
  {
    std::u16string name(128, u'名');
    std::vector<std::u16string> rules{
        u"ca8=p11+p21+p31+p41+p51+p61+p71+n11", u"ce8=p12+p22+p32+p42+p52+p62+p72+n12",
        u"ca7=p13+p23+p33+p43+p53+p63+p73+n13", u"ce6=p14+p24+p34+p44+p54+p64+p74+n14",
        u"ca5=p15+p25+p35+p45+p55+p65+p75+n15", u"ce0=n88+n87+n86+n85+n84+n83+n82+n81"};
    std::u16string text(1, u'\xFEFF');
    for (std::u16string line :
         {std::u16string(u"MaxCodes=12"),
          std::u16string(u"UsedCodes=',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz"),
          std::u16string(u"WildChar=?"), std::u16string(u"NumRules=6")}) {
      text += line + u"\r\n";
    }
    for (const std::u16string& rule : rules) text += rule + u"\r\n";
    text += u"Name=" + name + u"\r\n[Text]\r\n";
    text += u"一abcdefghijklm\r\n丁[a\r\n七`b `bcdefghijklmnop\r\n万z]\r\n";
    all.push_back({"long name, six long rules, 47 keys", text});
  }
  all.push_back(
      {"CR pairs, zero units and codes of every kind",
       SourceText({u"Name=回车", u"MaxCodes=2", u"UsedCodes=abc", u"WildChar=\r\x01", u"NumRules=0",
                   u"[Text]", u"一a a\rx", u"丁b a\0b", u"七c \r\r", u"中国a\rbc", u"万\r丈ab",
                   u"丈ab ", u"上aB", u"下a国", u"不" + std::u16string(20, u'不') + u"ab"})});
  all.push_back({"random, letters", RandomSource(1, 3000, u"abcdefghijklmnopqrstuvwxyz", 4)});
  all.push_back({"random, digits and punctuation", RandomSource(2, 3000)});
  all.push_back({"random, brackets and backquote with letters",
                 RandomSource(3, 2000, u"[\\]`abcdefghijklmnopqrstuvwxyz", 6)});
  all.push_back({"random, large layout", RandomSource(4, 20000, u"abcdefghijklmnopqrstuvwxy", 4)});
  return all;
}

}  // namespace mbgen::test
