#pragma once

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ToolFixtures.h"

// Sources for the runs on several threads: the shapes that a cut of the text block into
// pieces could get wrong, beside every fixture of the tools.
namespace mbgen::test {

inline std::u16string Lines(std::u16string_view line, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += line;
  return text;
}

inline std::u16string WithEntries(std::u16string_view text, std::u16string_view keys = u"abcz",
                                  int maxCodes = 4) {
  return SourceText({u"Name=线程", u"MaxCodes=" + std::u16string(1, u'0' + maxCodes),
                     u"UsedCodes=" + std::u16string(keys), u"WildChar=z", u"NumRules=0",
                     u"[Text]"}) +
         std::u16string(text);
}

inline std::vector<SourceFixture> ThreadSourceFixtures() {
  std::vector<SourceFixture> all = AllSourceFixtures();
  // Key errors late in the text, in more than one piece: the first in file order stops
  // the scan, and nothing after it is filed.
  all.push_back({"key errors late in the text",
                 WithEntries(Lines(u"一a\r\n丁ab\r\n七ba abc\r\n", 400) + u"中Zg\r\n" +
                             Lines(u"万c\r\n", 300) + u"下aZ\r\n" + Lines(u"丈b\r\n", 300))});
  all.push_back({"a second-key error late in the text",
                 WithEntries(Lines(u"一a\r\n", 900) + u"七a\x00e9\r\n" + Lines(u"丈b\r\n", 10))});
  // One bucket holds everything; the same character's formation code changes from piece
  // to piece, a shorter code leaving the tail of a longer one.
  {
    std::u16string text;
    for (int i = 0; i < 3000; ++i) {
      text += i % 7 == 0 ? u"一a abc\r\n" : (i % 5 == 0 ? u"一a b\r\n" : u"一a\r\n");
    }
    all.push_back({"crowded bucket", WithEntries(text)});
  }
  // CR pairs and runs of CRs before the line ends, LF-only stretches that join lines,
  // long lines the plain read leaves to the reader.
  {
    std::u16string text;
    for (int i = 0; i < 600; ++i) {
      text += u"一a\r\r\n丁b\r\n";
      text += u"七" + std::u16string(i % 5, u'\r') + u"c\r\n";
      text += u"万ab\n丈ba\n中cc\r\n";
      if (i % 50 == 0) text += u"国" + std::u16string(700, u'a') + u"\r\n";
    }
    all.push_back({"CR runs and LF-only stretches", WithEntries(text)});
  }
  // Most CR LFs here are no line end (the CR before them takes their CR): a cut at one of
  // them would split a line that the reader reads whole.
  all.push_back({"CR CR LF runs", WithEntries(Lines(u"一a\r\r\n丁b\r\r\n七c\r\r\r\n", 800))});
  all.push_back({"random with CR pairs, large", RandomSource(21, 30000)});
  all.push_back(
      {"random, no CR pairs", RandomSource(22, 20000, u"abcdefghijklmnopqrstuvwxyz", 4, false)});
  // The last line has no line end: its last unit is never read.
  all.push_back({"no line end at the end", WithEntries(Lines(u"一a\r\n", 2000) + u"中国zc")});
  return all;
}

// The runs on several threads compare against one thread with these counts; every piece
// of work is worth a thread, so even the smallest source is cut.
inline const std::vector<std::size_t> kThreadCounts = {2, 3, 8};

inline Jobs ThreadsForEveryUnit(std::size_t threads) {
  Jobs jobs;
  jobs.threads = threads;
  jobs.minUnits = 1;
  return jobs;
}

}  // namespace mbgen::test
