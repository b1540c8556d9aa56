#pragma once

#include <string>

#include "support/Fixtures.h"

namespace mbgen::test {

// The fixture, in file order. Where a character stands at a code (from 1):
//   一 a 1, ggll 1     full ggll (1)       best a (1)
//   二 ffy 1           full ffy (1)        best ffy (1)
//   三 ffy 2, ffb 1    full ffb (1): a compile puts ffb before ffy in their bucket;
//                      marked sorted, the bucket keeps file order and full is ffy (2)
//                      best ffb (1)
//   工 a 2, akak 1     full akak (1)       best akak (1)
//   土 akak 2          full akak (2)       best akak (2)
//   王 ggll 2          full ggll (2)       best ggll (2)
//   ， wq 1, 𠀀 bb 1 (U+20000, two units)
// Phrases: 中国 khl 1, 中华 khl 2, 我们 trw 1.
inline const std::u16string kStatsSource = test::SourceText({
    u"Name=t",       u"MaxCodes=4", u"MaxElement=1", u"UsedCodes=abcdefghijklmnopqrstuvwxy",
    u"WildChar=z",   u"NumRules=0", u"[Text]",       u"一a",
    u"一ggll",       u"二ffy",      u"三ffy",        u"三ffb",
    u"工a",          u"工akak",     u"土akak",       u"王ggll",
    u"中国khl",      u"中华khl",    u"我们trw",      u"，wq",
    u"\U00020000bb",
});

// Counts of one-character words give the characters their weights; 王 is listed but never
// typed; 你 and 好 are characters the table lacks.
inline const char* kStatsFrequencies =
    "一\t10\n二\t5\n三\t3\n工\t2\n土\t1\n王\t0\n中国\t4\n中华\t1\n我们\t7\n你\t6\n好\t0\n";

}  // namespace mbgen::test
