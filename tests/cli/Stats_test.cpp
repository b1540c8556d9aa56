// mbgen stats as a user meets it: every figure of --json for a small table whose figures
// are worked out by hand below, for the source, for the tables compiled from it, and for
// Debian's wubi86 and cangjie5 where they are installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "analysis/Charsets.h"
#include "cli/FifoWriter.h"
#include "cli/StatsFixture.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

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

// Every figure but those of the sets, which the order of the table does not change.
void ExpectTableFigures(const Json& t) {
  EXPECT_EQ(t["entries"], 14);
  EXPECT_EQ(t["characters"], 8);  // 一二三工土王，𠀀
  EXPECT_EQ(t["phrases"], 3);
  EXPECT_EQ(t["codes"], 9);  // a ggll ffy ffb akak khl trw wq bb
  EXPECT_EQ(t["codeLengths"], Json::parse(R"({"1": 2, "2": 2, "3": 6, "4": 4})"));
  EXPECT_EQ(t["phraseDuplicates"], 2);  // 中国 and 中华 at khl
  EXPECT_EQ(t["phraseGroups"], 1);
  // Of the 12 typed phrases, 中华 (1) stands second at khl.
  EXPECT_DOUBLE_EQ(t["phraseSelectionRate"].get<double>(), 1.0 / 12);
  EXPECT_EQ(t["frequencyCharacters"], 8);
  EXPECT_EQ(t["frequencyLacking"], 2);
  EXPECT_EQ(t["lackingCharacters"], "你好");  // the more often typed first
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
  };
  const Case cases[] = {
      {{source}, false},
      {{(work / "t.mb").string()}, false},
      {{"--sorted", source}, true},
      {{(work / "s.mb").string()}, true},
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
    ExpectTableFigures(t);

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
  EXPECT_NE(r.out.find("\n  entries               14\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nmine\n  size                   2\n  covered                1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("t.txt: mine missing (1): x\n"), std::string::npos) << r.out;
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
