// mbgen stats as a user meets it: every figure of --json for a small table whose figures
// are worked out by hand below, for the source, for the tables compiled from it, and for
// Debian's wubi86 and cangjie5 where they are installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "analysis/Charsets.h"
#include "cli/FifoWriter.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/StatsFixture.h"
#include "support/ToolFixtures.h"

namespace mbgen {
namespace {

using Json = nlohmann::json;

class Stats : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  Json StatsJson(std::vector<std::string> args) {
    args.insert(args.begin(), "stats");
    args.push_back("--json");
    const test::RunResult r = test::RunMbgen(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return Json::parse(r.out);
  }
  test::TempDir work;
};

const Json* Set(const Json& table, const std::string& name) {
  for (const Json& set : table["charsets"]) {
    if (set["name"] == name) return &set;
  }
  ADD_FAILURE() << "no set " << name;
  return nullptr;
}

// Every figure but those of the sets, which the order of the table does not change. Split
// (the default), the list's words count for their characters too: 中 5, 国 4, 华 1, 我 7,
// 们 7 join 一二三工土王 你好.
void ExpectTableFigures(const Json& t, bool split) {
  EXPECT_EQ(t["entries"], 14);
  EXPECT_EQ(t["characters"], 8);  // 一二三工土王，𠀀
  EXPECT_EQ(t["phrases"], 3);
  EXPECT_EQ(t["codes"], 9);  // a ggll ffy ffb akak khl trw wq bb
  EXPECT_EQ(t["codeLengths"], Json::parse(R"({"1": 2, "2": 2, "3": 6, "4": 4})"));
  EXPECT_EQ(t["phraseDuplicates"], 2);  // 中国 and 中华 at khl
  EXPECT_EQ(t["phraseGroups"], 1);
  // Of the 12 typed phrases, 中华 (1) stands second at khl.
  EXPECT_DOUBLE_EQ(t["phraseSelectionRate"].get<double>(), 1.0 / 12);
  EXPECT_EQ(t["frequencyCharacters"], split ? 13 : 8);
  EXPECT_EQ(t["frequencyLacking"], split ? 7 : 2);
  // The more often typed first, of equals the lower code point.
  EXPECT_EQ(t["lackingCharacters"], split ? "们我你中国华好" : "你好");
}

// The weighted figures of gb2312: 一 10 at a, 二 5 at ffy, 三 3 at ffb, 工 2 at akak and
// 土 1 at akak (second, so one key more); 王 is never typed. 21 characters typed, 46 keys
// of best codes (a 10+4+2, f 10+6, k 4+2, y 5, b 3), 25 key pairs (ffy 10, ffb 6, akak
// 6 + 3), of which fy's 5 and akak's 9 change hands and ff's 5 + 3 repeat a key.
void ExpectWeightedFigures(const Json& f) {
  EXPECT_EQ(f["typed"], 21);
  EXPECT_DOUBLE_EQ(f["selectionRate"].get<double>(), 1.0 / 21);
  EXPECT_DOUBLE_EQ(f["keysPerCharacter"].get<double>(), 47.0 / 21);
  EXPECT_DOUBLE_EQ(f["keys"]["a"].get<double>(), 16.0 / 46);
  EXPECT_DOUBLE_EQ(f["keys"]["f"].get<double>(), 16.0 / 46);
  EXPECT_DOUBLE_EQ(f["keys"]["k"].get<double>(), 6.0 / 46);
  EXPECT_DOUBLE_EQ(f["keys"]["y"].get<double>(), 5.0 / 46);
  EXPECT_DOUBLE_EQ(f["keys"]["b"].get<double>(), 3.0 / 46);
  EXPECT_EQ(f["keys"]["g"], 0.0);
  EXPECT_EQ(f["keys"].size(), 25u);  // every key of the table
  EXPECT_DOUBLE_EQ(f["handAlternation"].get<double>(), 14.0 / 25);
  EXPECT_DOUBLE_EQ(f["sameKey"].get<double>(), 8.0 / 25);
}

TEST_F(Stats, EveryFigureOfASmallTableAsWorkedOutByHand) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  // A set of one's own: blanks and line ends are not characters of it; x has no code.
  const std::string mine = Write("mine.list", "一 \xF0\xA0\x80\x80\r\n，x\n一\n");
  ASSERT_EQ(test::RunMbgen({"compile", "-q", source, "-o", (work / "t.mb").string()}).status, 0);
  ASSERT_EQ(
      test::RunMbgen({"compile", "-q", "--sorted", source, "-o", (work / "s.mb").string()}).status,
      0);

  struct Case {
    std::vector<std::string> inputs;  // the fixture as a source or a table
    bool sorted;
    bool split = true;
  };
  const Case cases[] = {
      {{source}, false},
      {{(work / "t.mb").string()}, false},
      {{"--sorted", source}, true},
      {{(work / "s.mb").string()}, true},
      {{"--freq-counts", "single", source}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.back());
    std::vector<std::string> args = c.inputs;
    for (const char* more : {"--charset", "gb2312", "--charset", "cjk", "--charset"}) {
      args.push_back(more);
    }
    args.insert(args.end(), {mine, "--freq", freq, "--list"});
    const Json document = StatsJson(args);
    ASSERT_EQ(document["tables"].size(), 1u);
    const Json& t = document["tables"][0];
    EXPECT_EQ(t["input"], c.inputs.back());
    EXPECT_EQ(t["name"], "t");
    ExpectTableFigures(t, c.split);

    const Json& gb = *Set(t, "gb2312");
    EXPECT_EQ(gb["size"], 6763);
    EXPECT_EQ(gb["covered"], 6);
    EXPECT_EQ(gb["missing"], 6757);
    // 一 王 share ggll, 工 土 akak; marked sorted, 二 三 share ffy as well.
    EXPECT_EQ(gb["duplicates"], c.sorted ? 6 : 4);
    EXPECT_EQ(gb["groups"], c.sorted ? 3 : 2);
    EXPECT_EQ(gb["notFirst"], c.sorted ? 3 : 2);  // 土 王 (and 三 at ffy)
    EXPECT_EQ(gb["notFirstAtBest"], 2);           // 土 王
    ExpectWeightedFigures(gb["frequency"]);

    const Json& cjk = *Set(t, "cjk");
    EXPECT_EQ(cjk["size"], 20992);
    EXPECT_EQ(cjk["covered"], 6);

    const Json& own = *Set(t, "mine");
    EXPECT_EQ(own["size"], 4);  // 一 𠀀 ， x
    EXPECT_EQ(own["covered"], 3);
    EXPECT_EQ(own["missing"], 1);
    EXPECT_EQ(own["missingCharacters"], "x");
    EXPECT_EQ(own["duplicates"], 0);
    EXPECT_EQ(own["notFirst"], 0);
    const Json& f = own["frequency"];
    EXPECT_EQ(f["typed"], 10);  // 一 alone is typed
    EXPECT_EQ(f["selectionRate"], 0.0);
    EXPECT_EQ(f["keysPerCharacter"], 1.0);
    EXPECT_EQ(f["keys"]["a"], 1.0);
    EXPECT_TRUE(f["handAlternation"].is_null());  // a code of one key has no pair
    EXPECT_TRUE(f["sameKey"].is_null());
  }
}

// The figures of the evaluation tools for gb2312 of the fixture, as the compile orders it
// (the longest code L has 4 keys; a code of 4 keys commits itself). Typed strings, "_" the
// space, with the counts: at the best code 一 a_ 10, 二 ffy_ 5, 三 ffb_ 3, 工 akak 2,
// 土 akak; 1 (second); at the full code 一 ggll, the others as at the best; at the
// shortest code 工 a; (a is its shortest, where it stands second), the others as at the
// best. W = 21.
TEST_F(Stats, TheEvaluationToolsFiguresOfTheFixtureWorkedOutByHand) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  ASSERT_EQ(test::RunMbgen({"compile", "-q", source, "-o", (work / "t.mb").string()}).status, 0);
  for (const std::string& input : {source, (work / "t.mb").string()}) {
    SCOPED_TRACE(input);
    const Json document = StatsJson({input, "--charset", "gb2312", "--freq", freq});
    const Json& t = document["tables"][0];
    EXPECT_EQ(t["commitRule"], "maxlen");
    const Json& gb = *Set(t, "gb2312");
    EXPECT_EQ(gb["largestGroup"], Json::parse(R"({"size": 2, "codes": ["akak", "ggll"]})"));
    const Json& f = gb["frequency"];
    // Keys typed: 2·10 + 4·5 + 4·3 + 4·2 + 5·1 = 65.
    EXPECT_DOUBLE_EQ(f["typedKeysPerCharacter"].get<double>(), 65.0 / 21);
    // Pairs at the best codes: 10 + 15 + 9 + 6 + 4 = 44, with the equivalences of
    // data/pair_equivalence.txt: a_ 1.3; ff 1.3, fy 1.2, y_ 1.3; fb 1.8, b_ 1.2; ak 1,
    // ka 1.2; k; 1.7. At the full codes 一's ggll (gg 1.3, gl 1.1, ll 1.4) makes 64 pairs.
    const double typedByBest = 1.3 * 10 + 3.8 * 5 + 4.3 * 3 + 3.2 * 2 + 4.9;
    EXPECT_NEAR(f["equivalence"]["best"].get<double>(), typedByBest / 44, 1e-12);
    EXPECT_NEAR(f["equivalence"]["full"].get<double>(), (typedByBest - 13 + 38) / 64, 1e-12);
    // ff (8) repeats a left-hand key; fb (3) is the left index finger a row apart; k; (1)
    // the right middle finger and pinky; fy (5) and ak ka ak (6 + 3) change hands; a_ y_
    // b_ are with the space.
    const Json fingering = f["fingering"];
    EXPECT_DOUBLE_EQ(fingering["sameHand"].get<double>(), 12.0 / 44);
    EXPECT_DOUBLE_EQ(fingering["differentHands"].get<double>(), 14.0 / 44);
    EXPECT_DOUBLE_EQ(fingering["sameFinger"].get<double>(), 3.0 / 44);
    EXPECT_DOUBLE_EQ(fingering["smallJump"].get<double>(), 3.0 / 44);
    EXPECT_EQ(fingering["bigJump"], 0.0);
    EXPECT_DOUBLE_EQ(fingering["pinky"].get<double>(), 1.0 / 44);
    EXPECT_EQ(fingering["awkward"], 0.0);
    EXPECT_EQ(fingering["triple"], 0.0);
    EXPECT_DOUBLE_EQ(fingering["sameKey"].get<double>(), 8.0 / 44);
    // Keystrokes: left a 16, f 16, b 3; right y 5, k 6, ; 1; the space 18.
    EXPECT_DOUBLE_EQ(f["hands"]["left"].get<double>(), 35.0 / 65);
    EXPECT_DOUBLE_EQ(f["hands"]["right"].get<double>(), 12.0 / 65);
    EXPECT_DOUBLE_EQ(f["hands"]["bias"].get<double>(), 23.0 / 47);
    EXPECT_DOUBLE_EQ(f["hands"]["thumb"].get<double>(), 18.0 / 65);
    // data/key_distribution.txt penalises no key below its ideal share; above it a (ideal
    // 3 %, penalty 1), b (1 %, 3), f (6 %, 0.5) and y (1 %, 2) count, k (7 %) and the space
    // (5 %) have no penalty above, and ; (1/65) stays below its 3 %.
    EXPECT_NEAR(f["keyLoadDeviation"].get<double>(),
                (16.0 / 65 - 0.03) + 3 * (3.0 / 65 - 0.01) + 0.5 * (16.0 / 65 - 0.06) +
                    2 * (5.0 / 65 - 0.01),
                1e-12);
    // 一 is typed by a one-key code; 二 三 工 by their full code first there, 土 second.
    EXPECT_EQ(f["lengthShares"], Json({{"1", 10.0 / 21},
                                       {"2", 0.0},
                                       {"3", 0.0},
                                       {"fullFirst", 10.0 / 21},
                                       {"fullNotFirst", 1.0 / 21}}));
    // 土 stands second at akak; by the counts too, as 工 (2) is typed more often.
    EXPECT_DOUBLE_EQ(f["fullCodeSelectionRate"]["tableOrder"].get<double>(), 1.0 / 21);
    EXPECT_DOUBLE_EQ(f["fullCodeSelectionRate"]["frequencyOrder"].get<double>(), 1.0 / 21);
    // Eligible: 一 (a_ 2 keys against ggll 4: gain 20) and 工 (a; 2 against akak 4: gain 4).
    // At the full codes 4·10 + 4·5 + 4·3 + 4·2 + 5·1 = 85 keys.
    const Json& efficiency = f["shortCodeEfficiency"];
    EXPECT_EQ(efficiency["eligible"], 2);
    EXPECT_DOUBLE_EQ(efficiency["curve"]["0"].get<double>(), 85.0 / 21);
    for (const char* n : {"100", "500", "1000", "all"}) {
      EXPECT_DOUBLE_EQ(efficiency["curve"][n].get<double>(), 61.0 / 21) << n;
    }
  }
}

// A fixture of its own for the commit rules and the fingerings the other lacks: 甲 aaaa
// (the only entry of its code), 乙 ce, 丁 bbbb and 七 bbbb (second), typed 2, 1, 1 and 3
// times (W = 7).
TEST_F(Stats, CommitRulesAndFingeringsWorkedOutByHand) {
  const std::string source = Write(
      "u.txt",
      test::BytesOf(test::SourceText(
          {u"Name=u", u"MaxCodes=4", u"MaxElement=1", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
           u"WildChar=?", u"NumRules=0", u"[Text]", u"甲aaaa", u"乙ce", u"丁bbbb", u"七bbbb"})));
  const std::string freq = Write("freq.txt", "甲\t2\n乙\t1\n丁\t1\n七\t3\n");
  auto figures = [&](const char* rule) {
    std::vector<std::string> args = {source, "--charset", "gb2312", "--freq", freq, "--list"};
    if (rule) args.insert(args.end(), {"--commit", rule});
    const Json document = StatsJson(args);
    EXPECT_EQ(document["tables"][0]["commitRule"], rule ? rule : "maxlen");
    return *Set(document["tables"][0], "gb2312");
  };
  const Json gb = figures(nullptr);
  EXPECT_EQ(gb["duplicateGroups"],
            Json::parse(R"([{"code": "bbbb", "characters": "七丁", "counts": [3, 1]}])"));
  EXPECT_EQ(gb["notFirstCharacters"], Json::parse(R"([{"character": "七", "fullCode": "bbbb",
      "fullPosition": 2, "bestCode": "bbbb", "bestPosition": 2}])"));
  const Json& f = gb["frequency"];
  // maxlen: aaaa (×2), ce_ (×1), bbbb (×1), bbbb; (×3): 30 keys, 23 pairs.
  EXPECT_DOUBLE_EQ(f["typedKeysPerCharacter"].get<double>(), 30.0 / 7);
  // aa (6) repeats the left pinky: the same hand, the same key, the pinky; ce (1) is the
  // left middle finger from the bottom row to the top: the same finger, a big jump, and
  // awkward; bb (3 + 9) repeats the left index finger; b; (3) changes hands. Triples: two
  // in each of aaaa (×2), bbbb (×1) and bbbb; (×3).
  const Json& fingering = f["fingering"];
  EXPECT_DOUBLE_EQ(fingering["sameHand"].get<double>(), 19.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["differentHands"].get<double>(), 3.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["sameFinger"].get<double>(), 1.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["bigJump"].get<double>(), 1.0 / 23);
  EXPECT_EQ(fingering["smallJump"], 0.0);
  EXPECT_DOUBLE_EQ(fingering["pinky"].get<double>(), 6.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["awkward"].get<double>(), 1.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["triple"].get<double>(), 12.0 / 23);
  EXPECT_DOUBLE_EQ(fingering["sameKey"].get<double>(), 18.0 / 23);
  // aa 1.3, ce 1.8, e_ 1.5, bb 1.3, b; 1.2; the best codes are the full codes.
  const double equivalence = (2 * 3 * 1.3 + 1.8 + 1.5 + 3 * 1.3 + 3 * (3 * 1.3 + 1.2)) / 23;
  EXPECT_NEAR(f["equivalence"]["best"].get<double>(), equivalence, 1e-12);
  EXPECT_NEAR(f["equivalence"]["full"].get<double>(), equivalence, 1e-12);
  // Left a 8, c 1, e 1, b 4 + 12; right ; 3; the space 1.
  EXPECT_DOUBLE_EQ(f["hands"]["left"].get<double>(), 26.0 / 30);
  EXPECT_DOUBLE_EQ(f["hands"]["right"].get<double>(), 3.0 / 30);
  EXPECT_DOUBLE_EQ(f["hands"]["bias"].get<double>(), 23.0 / 29);
  EXPECT_DOUBLE_EQ(f["hands"]["thumb"].get<double>(), 1.0 / 30);
  // Above their ideal shares: a (3 %, penalty 1), b (1 %, 3), c (3 %, 1), ; (3 %, 1); e
  // (6 %) and the space (5 %, no penalty) are not.
  EXPECT_NEAR(f["keyLoadDeviation"].get<double>(),
              (8.0 / 30 - 0.03) + 3 * (16.0 / 30 - 0.01) + (1.0 / 30 - 0.03) + (3.0 / 30 - 0.03),
              1e-12);
  EXPECT_EQ(f["lengthShares"]["1"], 0.0);
  EXPECT_DOUBLE_EQ(f["lengthShares"]["fullFirst"].get<double>(), 4.0 / 7);
  EXPECT_DOUBLE_EQ(f["lengthShares"]["fullNotFirst"].get<double>(), 3.0 / 7);
  // 七 (3) stands second at bbbb in the table's order; ordered by the counts 丁 (1) would.
  EXPECT_DOUBLE_EQ(f["fullCodeSelectionRate"]["tableOrder"].get<double>(), 3.0 / 7);
  EXPECT_DOUBLE_EQ(f["fullCodeSelectionRate"]["frequencyOrder"].get<double>(), 1.0 / 7);
  // No character has a shorter code: every point is the keys at the full codes.
  EXPECT_EQ(f["shortCodeEfficiency"]["eligible"], 0);
  EXPECT_DOUBLE_EQ(f["shortCodeEfficiency"]["curve"]["all"].get<double>(), 30.0 / 7);
  EXPECT_EQ(gb["largestGroup"], Json::parse(R"({"size": 2, "codes": ["bbbb"]})"));

  // unique: bbbb has two entries and asks for a space (丁 bbbb_); none: aaaa_ too; all: ce
  // without one.
  struct Rule {
    const char* name;
    double keys, spaces;
  };
  for (const Rule& rule :
       {Rule{"maxlen", 30, 1}, Rule{"unique", 31, 2}, Rule{"none", 33, 4}, Rule{"all", 29, 0}}) {
    SCOPED_TRACE(rule.name);
    const Json set = figures(rule.name);
    EXPECT_DOUBLE_EQ(set["frequency"]["typedKeysPerCharacter"].get<double>(), rule.keys / 7);
    EXPECT_DOUBLE_EQ(set["frequency"]["hands"]["thumb"].get<double>(), rule.spaces / rule.keys);
    // Today's keys per character counts no commit key under any rule.
    EXPECT_DOUBLE_EQ(set["frequency"]["keysPerCharacter"].get<double>(), 29.0 / 7);
  }
}

// The figures of the evaluation tools on Debian's wubi86 weighted by rime's essay, under
// every commit rule and both ways of counting, against tests/cli/stats-reference, which
// works them out again from their definitions out of the table's entries in its order
// (mbgen dump of the table compiled from the dictionary).
TEST_F(Stats, TheEvaluationToolsFiguresOfWubi86AgreeWithAReference) {
  const std::string dictionary = "/usr/share/rime-data/wubi86.dict.yaml";
  const std::string essay = "/usr/share/rime-data/essay.txt";
  if (!std::filesystem::exists(dictionary) || !std::filesystem::exists(essay)) {
    GTEST_SKIP() << "no rime-data wubi86 and essay (./dev setup installs them)";
  }
  const std::string imported = (work / "w.txt").string(), table = (work / "w.mb").string();
  ASSERT_EQ(test::RunMbgen({"import", "-q", "--from", "rime", dictionary, "-o", imported}).status,
            0);
  ASSERT_EQ(test::RunMbgen({"compile", "-q", imported, "-o", table}).status, 0);
  const test::RunResult dump = test::RunMbgen({"dump", table});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::string listing = Write("w.dump", dump.out);
  for (const char* rule : {"maxlen", "unique", "none", "all"}) {
    for (const char* counts : {"split", "single"}) {
      SCOPED_TRACE(std::string(rule) + " " + counts);
      const test::RunResult stats =
          test::RunMbgen({"stats", table, "--charset", "gb2312", "--freq", essay, "--commit", rule,
                          "--freq-counts", counts, "--json"});
      ASSERT_EQ(stats.status, 0) << stats.err;
      const std::string figures = Write("w.json", stats.out);
      const test::RunResult reference = test::RunProgram(
          {"python3", std::string(MBGEN_SOURCE_DIR) + "/tests/cli/stats-reference", listing, essay,
           figures, rule, counts, std::string(MBGEN_SOURCE_DIR) + "/data"});
      EXPECT_EQ(reference.status, 0) << reference.out << reference.err;
      EXPECT_NE(reference.out.find("; 0 differences"), std::string::npos) << reference.out;
    }
  }
}

// Several inputs stand side by side; a corpus counts each character where it stands.
TEST_F(Stats, SeveralInputsAndACorpus) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string corpus = Write("corpus.txt", "土土 王\n土。\n");
  const Json document = StatsJson({source, source, "--corpus", corpus});
  ASSERT_EQ(document["tables"].size(), 2u);
  EXPECT_EQ(document["tables"][0], document["tables"][1]);
  const Json& gb = *Set(document["tables"][0], "gb2312");
  // 土 3 times and 王 once, both second at their best code (akak, ggll).
  EXPECT_EQ(gb["frequency"]["typed"], 4);
  EXPECT_EQ(gb["frequency"]["selectionRate"], 1.0);
  EXPECT_EQ(gb["frequency"]["keysPerCharacter"], 5.0);
  EXPECT_EQ(document["tables"][0]["frequencyLacking"], 1);              // 。
  EXPECT_TRUE(document["tables"][0]["phraseSelectionRate"].is_null());  // no words counted
}

TEST_F(Stats, TextShowsTheFiguresAndListsWhatIsMissing) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string mine = Write("mine.txt", "一x");
  const test::RunResult r = test::RunMbgen({"stats", source, "--charset", mine, "--list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The rows as a reader sees them, each run of blanks as one (the columns are as wide as
  // the longest label).
  std::string rows;
  for (const char c : r.out) {
    if (c != ' ' || rows.empty() || rows.back() != ' ') rows += c;
  }
  EXPECT_NE(rows.find("\n entries 14\n"), std::string::npos) << r.out;
  EXPECT_NE(rows.find("\nmine\n size 2\n covered 1\n missing 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("t.txt: mine missing (1): x\n"), std::string::npos) << r.out;
  // 一 alone of the set is covered: no group, and first at its codes.
  EXPECT_NE(r.out.find("t.txt: mine duplicate groups 重码组 (0): \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("t.txt: mine not first 非首选 (0): \n"), std::string::npos) << r.out;
  EXPECT_NE(rows.find("\n 最大重码组 largest group 1\n 最大重码组 largest group codes -\n"),
            std::string::npos)
      << r.out;

  // Weighted, the designers' words beside the English and the shares as percentages;
  // --list names gb2312's groups with their counts and the characters not first.
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  const test::RunResult weighted =
      test::RunMbgen({"stats", source, "--charset", "gb2312", "--freq", freq, "--list"});
  ASSERT_EQ(weighted.status, 0) << weighted.err;
  std::string shown;
  for (const char c : weighted.out) {
    if (c != ' ' || shown.empty() || shown.back() != ' ') shown += c;
  }
  for (const char* row :
       {"\n 指法 fingering 同键 same key 18.18%\n", "\n 速度当量 equivalence best 1.2773\n",
        "\n 简码效率 short-code efficiency N = 0 4.0476\n",
        "\n 最大重码组 largest group codes akak ggll\n",
        "t.txt: gb2312 duplicate groups 重码组 (2): akak 工 2 土 1; ggll 一 10 王 0\n",
        "t.txt: gb2312 not first 非首选 (2): 土 akak 2 akak 2; 王 ggll 2 ggll 2\n"}) {
    EXPECT_NE(shown.find(row), std::string::npos) << row << weighted.out;
  }
}

TEST_F(Stats, BadInputsAreNamedWithTheirLine) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string badFreq = Write("f.txt", "一\t1\n二 2\n");
  const std::string notUtf8 = Write("n.txt", "一\n\xFF\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{source, "--freq", badFreq},
       1,
       "mbgen: " + badFreq + ":2: error: a line of a frequency list is WORD, a tab and a count\n"},
      {{source, "--charset", notUtf8},
       1,
       "mbgen: " + notUtf8 + ":2: error: the text is not UTF-8\n"},
      {{source, "--corpus", notUtf8},
       1,
       "mbgen: " + notUtf8 + ":2: error: the text is not UTF-8\n"},
      {{source, "--freq", badFreq, "--corpus", notUtf8}, 64, ""},
      {{source, "--charset", "gb18030"},
       64,
       "mbgen: error: --charset gb18030: no such set (gb2312, gbk, big5, tonggui, tonggui1, "
       "tonggui2, guozi, cjk, cjk-a, cjk-b, cjk-c, cjk-d, cjk-e, cjk-f, cjk-g, cjk-h, cjk-i, "
       "cjk-j, cjk-to-a, cjk-to-b, cjk-to-c, cjk-to-d, cjk-to-e, cjk-to-f, cjk-to-g, cjk-to-h, "
       "cjk-to-i, cjk-to-j) and no such "
       "file; see 'mbgen stats --help'\n"},
      {{(work / "none.txt").string()}, 3, ""},
      {{notUtf8}, 1, ""},                    // no table of any kind
      {{source, "--html", source}, 64, ""},  // the page would replace an input
      {{source, "--freq", "/dev/zero"},
       3,
       "mbgen: /dev/zero: error: is a device, not a file: only a file or a pipe is read\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "stats");
    const test::RunResult r = test::RunMbgen(args);
    EXPECT_EQ(r.status, c.status) << args.back() << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::ReadFile(source), test::BytesOf(test::kStatsSource));
}

// An input that cannot be read is a file that cannot be read (3), whatever stands in the
// way: the open, the read, or what the path names. A file that is read but is no table
// stays rejected (1): a text is told to be imported, a table cut short that it is not
// sound.
TEST_F(Stats, AnInputThatCannotBeReadIsThree) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string plain = Write("plain", "no table");
  ASSERT_EQ(test::RunMbgen({"compile", "-q", source, "-o", (work / "t.mb").string()}).status, 0);
  const std::string cut = Write("cut.mb", test::ReadFile(work / "t.mb").substr(0, 3000));
  std::filesystem::create_directory(work / "folder");
  const std::string folder = (work / "folder").string();
  struct Case {
    std::string input;
    int status;
    std::string err;  // after "mbgen: INPUT: error: "
  };
  std::vector<Case> cases = {
      {plain + "/x", 3, "cannot open: Not a directory"},
      {folder, 3, "is a folder, not a file"},
      {"/dev/null", 3, "is a device, not a file: only a file or a pipe is read"},
      {plain, 1,
       "the file is a text, not a source or code table: 'mbgen import " + plain +
           " -o SOURCE.txt' writes it as a source, which this command takes"},
      {cut, 1, "the file is not sound (2 problems; mbgen verify lists them)"},
  };
  // Opened, but every read fails, for root too: stat calls it a regular file.
  if (std::filesystem::exists("/proc/self/mem")) {
    cases.push_back({"/proc/self/mem", 3, "read failed: Input/output error"});
  }
  if (::geteuid() != 0) {  // root reads a file of mode 000
    const std::string closed = Write("closed.txt", test::BytesOf(test::kStatsSource));
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    cases.push_back({closed, 3, "cannot open: Permission denied"});
  }
  for (const Case& c : cases) {
    const test::RunResult r = test::RunMbgen({"stats", source, c.input});
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.err, "mbgen: " + c.input + ": error: " + c.err + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A FIFO is read once to its end, as every command reads one: the input, the frequency
// list and a set of characters alike. Each FIFO bears the name of the file it stands in
// for, in a folder of its own, so that the figures come out the same, names and all.
TEST_F(Stats, AFifoIsReadOnce) {
  std::filesystem::create_directory(work / "file");
  std::filesystem::create_directory(work / "fifo");
  const std::string bytes = test::BytesOf(test::kStatsSource);
  const std::string source = Write("file/t.txt", bytes);
  struct Case {
    std::string name;               // of the file in file/, and of the FIFO in fifo/
    std::string bytes;              // of both
    std::vector<std::string> args;  // NAME stands for the one or the other
  };
  const Case cases[] = {
      {"t.txt", bytes, {"NAME"}},
      {"corpus.txt", "土土王土", {source, "--corpus", "NAME"}},
      {"mine.txt", "一x", {source, "--charset", "NAME", "--list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write("file/" + c.name, c.bytes);
    const std::string fifo = (work / "fifo" / c.name).string();
    const auto args = [&](const std::string& input) {
      std::vector<std::string> all{"stats"};
      for (const std::string& arg : c.args) all.push_back(arg == "NAME" ? input : arg);
      return all;
    };
    const test::RunResult fromFile = test::RunMbgen(args(file));
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::RunResult fromFifo;
    {
      const test::FifoWriter writer(fifo, c.bytes);
      fromFifo = test::RunMbgen(args(fifo));
    }
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.err, "");
    EXPECT_EQ(fromFifo.out, fromFile.out);
    EXPECT_NE(fromFifo.out.find("entries"), std::string::npos);
  }
}

// The installed tables of the peers, read as mbgen import reads them. Their figures are
// not worked out by hand; what must hold is that every figure is there and adds up.
TEST_F(Stats, InstalledTablesGiveEveryFigure) {
  const std::vector<std::string> tables = {
      "/usr/share/rime-data/wubi86.dict.yaml", "/usr/share/rime-data/cangjie5.dict.yaml",
      "/usr/share/ibus-table/tables/wubi-jidian86.db", "/usr/share/ibus-table/tables/cangjie5.db"};
  std::vector<std::string> present;
  for (const std::string& t : tables) {
    if (std::filesystem::exists(t)) present.push_back(t);
  }
  if (present.empty()) GTEST_SKIP() << "no rime-data or ibus-table table of wubi86 or cangjie5";
  const std::string freq = "/usr/share/rime-data/essay.txt";
  std::vector<std::string> args = present;
  if (std::filesystem::exists(freq)) args.insert(args.end(), {"--freq", freq});
  const Json document = StatsJson(args);
  ASSERT_EQ(document["tables"].size(), present.size());
  for (const Json& t : document["tables"]) {
    SCOPED_TRACE(t["input"].get<std::string>());
    EXPECT_GT(t["entries"], 10000);
    std::size_t byLength = 0;
    for (const auto& [length, n] : t["codeLengths"].items()) byLength += n.get<std::size_t>();
    EXPECT_EQ(byLength, t["entries"]);
    EXPECT_EQ(t["characters"].get<std::size_t>() <= t["entries"].get<std::size_t>(), true);
    for (const Json& set : t["charsets"]) {
      EXPECT_EQ(set["covered"].get<int>() + set["missing"].get<int>(), set["size"]);
      EXPECT_GT(set["covered"].get<int>(), 6000);  // both methods type all of GB 2312 but a few
      EXPECT_LE(set["notFirstAtBest"], set["notFirst"]);
      EXPECT_LE(set["groups"].get<int>() * 2, set["duplicates"].get<int>());
      if (!std::filesystem::exists(freq)) continue;
      const Json& f = set["frequency"];
      EXPECT_GT(f["selectionRate"].get<double>(), 0);
      EXPECT_LT(f["selectionRate"].get<double>(), 0.5);
      EXPECT_GT(f["keysPerCharacter"].get<double>(), 1.5);
      double sum = 0;
      for (const auto& [key, share] : f["keys"].items()) sum += share.get<double>();
      EXPECT_NEAR(sum, 1.0, 1e-9);
    }
  }
}

// -j: the table, --list, --json and the page are the same bytes on any number of threads,
// for Debian's wubi86 weighted by rime's essay (where installed) and for a source of
// 300,000 random lines, whose entries are shared among up to four threads.
TEST_F(Stats, TheSameBytesOnAnyNumberOfThreads) {
  ::setenv("SOURCE_DATE_EPOCH", "1767225600", 1);  // the page's date
  std::vector<std::vector<std::string>> cases = {
      {Write("random.txt", test::BytesOf(test::RandomSource(31, 300000)))}};
  const std::string wubi = "/usr/share/rime-data/wubi86.dict.yaml";
  const std::string essay = "/usr/share/rime-data/essay.txt";
  if (std::filesystem::exists(wubi) && std::filesystem::exists(essay)) {
    cases.push_back({wubi, "--freq", essay, "--commit", "unique"});
  }
  const std::string page = (work / "page.html").string();
  for (const std::vector<std::string>& inputs : cases) {
    SCOPED_TRACE(inputs[0]);
    std::vector<std::string> oneThread;
    for (const char* jobs : {"1", "2", "3", "8"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      std::vector<std::string> outputs;
      for (const std::vector<std::string>& extra :
           std::vector<std::vector<std::string>>{{"--list"}, {"--json", "--list"}}) {
        std::vector<std::string> args = {"stats", "-j", jobs};
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const test::RunResult r = test::RunMbgen(args);
        ASSERT_EQ(r.status, 0) << r.err;
        outputs.push_back(r.out);
      }
      std::filesystem::remove(page);
      std::vector<std::string> args = {"stats", "--jobs", jobs, "-q", "--html", page};
      args.insert(args.end(), inputs.begin(), inputs.end());
      const test::RunResult r = test::RunMbgen(args);
      ASSERT_EQ(r.status, 0) << r.err;
      outputs.push_back(test::ReadFile(page));
      if (oneThread.empty()) {
        oneThread = outputs;
        EXPECT_NE(outputs[0].find("entries"), std::string::npos);
        continue;
      }
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_TRUE(outputs[k] == oneThread[k]) << "output " << k << " differs";
      }
    }
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

// -j takes a number of threads as compile's does.
TEST_F(Stats, JobsTakesANumberOfThreads) {
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  for (const char* jobs : {"0", "1025", "x", "-1"}) {
    SCOPED_TRACE(jobs);
    const test::RunResult r = test::RunMbgen({"stats", source, std::string("--jobs=") + jobs});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("--jobs takes a number of threads, a whole number from 1 to 1024"),
              std::string::npos)
        << r.err;
  }
  const test::RunResult help = test::RunMbgen({"stats", "--help"});
  EXPECT_NE(help.out.find("-j,--jobs N"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("the figures are the same for any number"), std::string::npos);
}

// The completion of --charset offers the sets built in, each of them and no other, and the
// help and a wrong name list them all.
TEST_F(Stats, TheSetsBuiltInAreOfferedAndNamedEverywhere) {
  std::string names, listed;
  for (const BuiltinSet& set : BuiltinCharsets()) {
    names += (names.empty() ? "" : " ") + std::string(set.name);
    listed += (listed.empty() ? "" : ", ") + std::string(set.name);
  }
  const std::string completion =
      test::ReadFile(std::string(MBGEN_SOURCE_DIR) + "/src/cli/completion/mbgen");
  EXPECT_NE(completion.find("--charset)\n      COMPREPLY=($(compgen -W '" + names + "'"),
            std::string::npos)
      << names;
  const test::RunResult help = test::RunMbgen({"stats", "--help"});
  EXPECT_NE(help.out.find("a set to measure against: " + listed + ", or"), std::string::npos);
  const test::RunResult wrong = test::RunMbgen({"stats", "--charset", "latin", "t.txt"});
  EXPECT_NE(wrong.err.find("no such set (" + listed + ")"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace mbgen
