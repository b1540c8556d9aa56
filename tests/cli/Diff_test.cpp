// mbgen diff across the kinds of input: a table of cases in which exactly one word is
// added, one removed, one given another code and one code's words reordered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/FifoWriter.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

using Json = nlohmann::json;

std::u16string Source(std::initializer_list<std::u16string_view> entries) {
  std::vector<std::u16string_view> lines = {u"Name=t",     u"MaxCodes=4", u"UsedCodes=abcdghkl",
                                            u"WildChar=z", u"NumRules=0", u"[Text]"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  return test::SourceText(lines);
}

// The old table, and the same in rime's words (its import gives this description).
const std::u16string kOld =
    Source({u"一a", u"二b", u"三c", u"工a", u"土d", u"王ggll", u"中国khl", u"中华khl"});
const char* kOldRime =
    "# the same table\n---\nname: t\nversion: \"1\"\nsort: original\n...\n"
    "一\ta\n二\tb\n三\tc\n工\ta\n土\td\n王\tggll\n中国\tkhl\n中华\tkhl\n";
// 天 added, 土 removed, 王 now ggg, at a 工 before 一; the lines stand in another order
// too, which a table of an unsorted source does not keep.
const std::u16string kNew =
    Source({u"中国khl", u"工a", u"王ggg", u"三c", u"一a", u"二b", u"天gd", u"中华khl"});

class Diff : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  std::string Compiled(const std::string& source) {
    const std::string table = source.substr(0, source.size() - 4) + ".mb";
    EXPECT_EQ(test::RunMbgen({"compile", "-q", source, "-o", table}).status, 0);
    return table;
  }
  test::TempDir work;
};

TEST_F(Diff, FindsExactlyTheChangesAcrossKinds) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string newSource = Write("new.txt", test::BytesOf(kNew));
  const std::string oldRime = Write("old.dict.yaml", kOldRime);
  const std::string oldTable = Compiled(oldSource);
  const std::string newTable = Compiled(newSource);
  const Json expected = Json::parse(R"({
    "added": [{"word": "天", "codes": ["gd"]}],
    "removed": [{"word": "土", "codes": ["d"]}],
    "changed": [{"word": "王", "old": ["ggll"], "new": ["ggg"]}],
    "reordered": [{"code": "a", "old": ["一", "工"], "new": ["工", "一"],
                   "moved": [{"word": "一", "old": 1, "new": 2}], "firstChanged": true}],
    "description": []
  })");
  const std::pair<std::string, std::string> cases[] = {
      {oldSource, newSource}, {oldTable, newSource}, {oldSource, newTable},
      {oldTable, newTable},   {oldRime, newSource},  {oldRime, newTable},
  };
  for (const auto& [older, newer] : cases) {
    SCOPED_TRACE(older + " -> " + newer);
    const test::RunResult r = test::RunMbgen({"diff", "--json", older, newer});
    EXPECT_EQ(r.status, 1) << r.err;
    const Json d = Json::parse(r.out);
    EXPECT_FALSE(d["same"]);
    for (const char* part : {"added", "removed", "changed", "reordered", "description"}) {
      EXPECT_EQ(d[part], expected[part]) << part;
    }
    EXPECT_EQ(d["counts"], Json::parse(R"({"added": 1, "removed": 1, "changed": 1,
                                           "reordered": 1, "description": 0})"));
  }
}

TEST_F(Diff, TheSameTableOfAnyKindIsTheSame) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string oldRime = Write("old.dict.yaml", kOldRime);
  const std::string oldTable = Compiled(oldSource);
  for (const auto& [older, newer] : {std::pair{oldSource, oldTable}, std::pair{oldRime, oldSource},
                                     std::pair{oldTable, oldRime}}) {
    const test::RunResult r = test::RunMbgen({"diff", older, newer});
    EXPECT_EQ(r.status, 0) << older << " " << newer << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "0 words added, 0 words removed, 0 words with other codes, 0 codes reordered, "
              "0 description values changed\n");
  }
}

TEST_F(Diff, LinesStatAndTheDescription) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string newSource = Write("new.txt", test::BytesOf(kNew));
  test::RunResult r = test::RunMbgen({"diff", "-q", oldSource, newSource});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "+ 天\tgd\n"
            "- 土\td\n"
            "~ 王\tggll -> ggg\n"
            "^ a\t一 1 -> 2; first 一 -> 工\n"
            // What it does to the sets: 工 is first at its full code now, 一 is not.
            "* gb2312 not first +1\t一\n"
            "* gb2312 not first -1\t工\n"
            "* gbk not first +1\t一\n"
            "* gbk not first -1\t工\n");
  EXPECT_EQ(r.err, "");

  r = test::RunMbgen({"diff", "--stat", oldSource, newSource});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "1 word added, 1 word removed, 1 word with other codes, 1 code reordered, "
            "0 description values changed\n");

  // Another name, key set and wildcard, and a rule; the entries alike.
  std::u16string other = kOld;
  other.replace(other.find(u"Name=t"), 6, u"Name=u");
  other.replace(other.find(u"UsedCodes=abcdghkl"), 18, u"UsedCodes=abcdghklm");
  other.replace(other.find(u"WildChar=z"), 10, u"WildChar=y");
  other.replace(other.find(u"NumRules=0"), 10, u"NumRules=1\r\nce2=p11+p12+p21+p22");
  const std::string changed = Write("other.txt", test::BytesOf(other));
  r = test::RunMbgen({"diff", "-q", oldSource, changed});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "! name\tt -> u\n"
            "! keys\tabcdghkl -> abcdghklm\n"
            "! wildcard\tz -> y\n"
            "! rule +\tce2=p11+p12+p21+p22\n");
}

// Words that begin alike past their first units, one the start of another, and a word of
// two codes listed the other way round: each word is matched as a whole, in whichever
// kind of input.
TEST_F(Diff, WordsThatBeginAlikeAreToldApart) {
  const std::string oldSource =
      Write("old.txt", test::BytesOf(Source({u"中华人民共和abcd", u"中华人民共abc", u"中华人民ab",
                                             u"中华人民abd"})));
  const std::string newSource =
      Write("new.txt", test::BytesOf(Source({u"中华人民共和abcc", u"中华人民共国abc",
                                             u"中华人民abd", u"中华人民ab"})));
  for (const auto& [older, newer] :
       {std::pair{oldSource, newSource}, std::pair{Compiled(oldSource), Compiled(newSource)}}) {
    const test::RunResult r = test::RunMbgen({"diff", "-q", older, newer});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "+ 中华人民共国\tabc\n"
              "- 中华人民共\tabc\n"
              "~ 中华人民共和\tabcd -> abcc\n");
  }
}

// A crowded code (more words than are compared pair by pair) is matched word by word too:
// the k-th of a repeated word meets the k-th, a word replaced is told as one added and one
// removed, and only the word that moved is named.
TEST_F(Diff, ACrowdedCodeIsMatchedWordByWord) {
  constexpr int kWords = 80;
  auto word = [](int k) {
    return std::u16string(u"甲") + static_cast<char16_t>(k == 11 ? 0x4E00 + 10 : 0x4E00 + k);
  };
  std::vector<std::u16string> older, newer;
  for (int k = 0; k < kWords; ++k) older.push_back(word(k) + u"abcd");
  for (int k = 1; k < kWords; ++k) newer.push_back(k == 40 ? u"乙乙abcd" : word(k) + u"abcd");
  newer.push_back(word(0) + u"abcd");
  auto source = [](const std::vector<std::u16string>& entries) {
    std::vector<std::u16string_view> lines = {u"Name=t",     u"MaxCodes=4", u"UsedCodes=abcd",
                                              u"WildChar=z", u"NumRules=0", u"[Text]"};
    lines.insert(lines.end(), entries.begin(), entries.end());
    return test::BytesOf(test::SourceText(lines));
  };
  const std::string oldSource = Write("old.txt", source(older));
  const std::string newSource = Write("new.txt", source(newer));
  for (const auto& [a, b] :
       {std::pair{oldSource, newSource}, std::pair{Compiled(oldSource), Compiled(newSource)}}) {
    const test::RunResult r = test::RunMbgen({"diff", "-q", a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "+ 乙乙\tabcd\n"
              "- 甲丨\tabcd\n"  // U+4E28, the 41st word
              "^ abcd\t甲一 1 -> 80; first 甲一 -> 甲丁\n");
  }
}

// Either input may be a FIFO, read once to its end as every command reads one.
TEST_F(Diff, AFifoIsReadOnce) {
  const std::string newSource = Write("new.txt", test::BytesOf(kNew));
  std::filesystem::create_directory(work / "fifo");
  const std::string fifo = (work / "fifo" / "old.dict.yaml").string();
  const std::string file = Write("old.dict.yaml", kOldRime);
  const test::RunResult fromFile = test::RunMbgen({"diff", file, newSource});
  ASSERT_EQ(fromFile.status, 1) << fromFile.err;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::RunResult fromFifo;
  {
    const test::FifoWriter writer(fifo, kOldRime);
    fromFifo = test::RunMbgen({"diff", fifo, newSource});
  }
  EXPECT_EQ(fromFifo.status, 1) << fromFifo.err;
  EXPECT_EQ(fromFifo.out, fromFile.out);
  EXPECT_EQ(fromFifo.err, fromFile.err);
}

// diff answers as diff(1) does: tables that differ are 1, and every trouble is 2 (an input
// that cannot be read, one that is rejected, a command line that cannot be run).
TEST_F(Diff, EveryTroubleIsTwoAsInDiff) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string broken = Write("broken.txt", test::BytesOf(Source({u"一a", u"二x"})));
  const std::string plain = Write("plain", "no table");
  std::filesystem::create_directory(work / "folder");
  std::vector<std::pair<std::string, std::string>> inputs = {
      {(work / "none.txt").string(), "cannot open: No such file or directory"},
      {broken, ""},
      {plain, "the file is a text, not a source or code table: 'mbgen import " + plain +
                  " -o SOURCE.txt' writes it as a source, which this command takes"},
      {plain + "/x", "cannot open: Not a directory"},
      {(work / "folder").string(), "is a folder, not a file"},
  };
  // Opened, but every read fails, for root too.
  if (std::filesystem::exists("/proc/self/mem")) {
    inputs.emplace_back("/proc/self/mem", "read failed: Input/output error");
  }
  for (const auto& [input, error] : inputs) {
    const test::RunResult r = test::RunMbgen({"diff", oldSource, input});
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_NE(r.err.find("mbgen: " + input + ":"), std::string::npos) << r.err;
    if (!error.empty()) {
      EXPECT_EQ(r.err, "mbgen: " + input + ": error: " + error + "\n");
    }
    EXPECT_EQ(r.out, "");
  }
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"diff", oldSource},
        {"diff", "--no-such-option", oldSource, oldSource}}) {
    const test::RunResult r = test::RunMbgen(usage);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("mbgen diff --help"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::RunMbgen({"diff", "--help"}).status, 0);
}

// The document of every case below is one its schema allows.
void ExpectSchemaHolds(const std::string& path, const std::string& document) {
  test::WriteFile(path, document);
  const test::RunResult valid = test::RunProgram(
      {"/usr/bin/python3", std::string(MBGEN_SOURCE_DIR) + "/tests/cli/validate-json",
       std::string(MBGEN_SOURCE_DIR) + "/docs/json", "diff.schema.json", path});
  if (valid.status == 77) return;  // no validator installed: the cases stand on their own
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err << document;
}

// Two tables that differ only in a character's phrase-building code code its phrases
// otherwise: diff says so, of a source as of its table, and a source is the same as its
// table.
TEST_F(Diff, APhraseBuildingCodeIsCompared) {
  auto source = [](std::u16string_view jia) {
    return test::SourceText({u"Name=t", u"MaxCodes=4", u"UsedCodes=abcdghkl", u"WildChar=z",
                             u"NumRules=1", u"ce2=p11+p12+p21+p22", u"[Text]", jia, u"乙b kl",
                             u"丙c"});
  };
  const std::string oldSource = Write("old.txt", test::BytesOf(source(u"甲a cd")));
  const std::string newSource = Write("new.txt", test::BytesOf(source(u"甲a ab")));
  const std::string oldTable = Compiled(oldSource);
  const std::string newTable = Compiled(newSource);
  const std::string phrases = Write("phrases.txt", "甲乙\n");
  // The fault it guards against: encode gives the phrase two codes.
  EXPECT_EQ(test::RunMbgen({"encode", oldTable, phrases}).out, "甲乙\tcdkl\n");
  EXPECT_EQ(test::RunMbgen({"encode", newTable, phrases}).out, "甲乙\tabkl\n");
  for (const auto& [older, newer] : {std::pair{oldSource, newSource}, std::pair{oldTable, newTable},
                                     std::pair{oldSource, newTable}}) {
    SCOPED_TRACE(older + " -> " + newer);
    test::RunResult r = test::RunMbgen({"diff", older, newer});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "~ 甲 (phrase-building)\tcd -> ab\n");
    EXPECT_EQ(r.err,
              "0 words added, 0 words removed, 0 words with other codes, 0 codes reordered, "
              "0 description values changed, 1 phrase-building code changed\n");
    r = test::RunMbgen({"diff", "--json", older, newer});
    EXPECT_EQ(r.status, 1);
    const Json d = Json::parse(r.out);
    EXPECT_EQ(d["formation"],
              Json::parse(R"([{"character": "甲", "old": ["cd"], "new": ["ab"]}])"));
    EXPECT_EQ(d["counts"]["formation"], 1);
    ExpectSchemaHolds((work / "formation.json").string(), r.out);
  }
  for (const auto& [older, newer] :
       {std::pair{oldSource, oldTable}, std::pair{newTable, newSource}}) {
    EXPECT_EQ(test::RunMbgen({"diff", "-q", older, newer}).status, 0) << older << " " << newer;
  }
}

// Characters no one would see are escaped in the lines: a word of the Private Use Area,
// one with a zero-width joiner, a blank other than the space.
TEST_F(Diff, InvisibleCharactersAreShownEscaped) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string newSource = Write(
      "new.txt",
      test::BytesOf(Source({u"一a", u"二b", u"三c", u"工a", u"土d", u"王ggll", u"中国khl",
                            u"中华khl", u"\uE000a", u"中\u200D国k", u"\u3000b", u"\U000F0001c"})));
  const test::RunResult r = test::RunMbgen({"diff", "-q", oldSource, newSource});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("* ")),
            "+ \\uE000\ta\n"
            "+ 中\\u200D国\tk\n"
            "+ \\u3000\tb\n"
            "+ \\uDB80\\uDC01\tc\n");
}

// With frequencies the figures of stats that change are told; --stat prints them all.
TEST_F(Diff, FrequenciesTellTheFiguresThatChange) {
  const std::string oldSource = Write("old.txt", test::BytesOf(kOld));
  const std::string newSource = Write("new.txt", test::BytesOf(kNew));
  const std::string freq = Write("freq.txt", "一\t3\n工\t1\n");
  test::RunResult r =
      test::RunMbgen({"diff", "-q", "--freq", freq, "--charset", "gb2312", oldSource, newSource});
  EXPECT_EQ(r.status, 1) << r.err;
  // 一 (typed 3 times in 4) is second at a now: it is selected, and typed with 2 keys.
  EXPECT_NE(r.out.find("* gb2312 selection rate\t0.2500 -> 0.7500 (+0.5000)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("* gb2312 keys per character\t1.2500 -> 1.7500 (+0.5000)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("* gb2312 covered"), std::string::npos) << r.out;
  r = test::RunMbgen(
      {"diff", "--stat", "--freq", freq, "--charset", "gb2312", oldSource, newSource});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\ngb2312\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  selection rate                   0.2500       0.7500      +0.5000\n"),
            std::string::npos)
      << r.out;
  r = test::RunMbgen({"diff", "--json", "--freq", freq, oldSource, newSource});
  const Json d = Json::parse(r.out);
  bool seen = false;
  for (const Json& f : d["figures"]) {
    if (f["figure"] != "charsets.gb2312.frequency.selectionRate") continue;
    seen = true;
    EXPECT_EQ(f["old"], 0.25);
    EXPECT_EQ(f["new"], 0.75);
  }
  EXPECT_TRUE(seen) << r.out;
  ExpectSchemaHolds((work / "figures.json").string(), r.out);
}

// What another framework keeps that no source can: ibus-table's phrase-building codes of
// characters without an entry are matched between two of its tables, and counted, not
// matched, against a table of another format, which has no place for them.
TEST_F(Diff, PhraseBuildingCodesOfAnotherFramework) {
  auto ibus = [](const char* ding) {
    return std::string(
               "SCIM_Generic_Table_Phrase_Library_TEXT\nVERSION_1_0\nBEGIN_DEFINITION\n"
               "NAME = t\nVALID_INPUT_CHARS = abcd\nEND_DEFINITION\nBEGIN_TABLE\n"
               "ab\t甲\t10\nbb\t乙\t5\nEND_TABLE\nBEGIN_GOUCI\n丁\t") +
           ding + "\nEND_GOUCI\n";
  };
  const std::string older = Write("old.ibus.txt", ibus("cd"));
  const std::string newer = Write("new.ibus.txt", ibus("dc"));
  const std::string rime = Write("t.dict.yaml",
                                 "---\nname: t\nversion: \"1\"\nsort: original\n...\n"
                                 "甲\tab\n乙\tbb\n");
  test::RunResult r = test::RunMbgen({"diff", older, newer});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "~ 丁 (phrase-building, no source carries it)\tcd -> dc\n");
  EXPECT_EQ(test::RunMbgen({"diff", "-q", older, older}).status, 0);
  r = test::RunMbgen({"diff", "--stat", older, rime});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "0 words added, 0 words removed, 0 words with other codes, 0 codes reordered, "
            "0 description values changed; records not compared: 1 -> 0 (they differ)\n");
  r = test::RunMbgen({"diff", "--json", older, rime});
  EXPECT_EQ(Json::parse(r.out)["uncompared"],
            Json::parse(R"({"old": 1, "new": 0, "differ": true})"));
  ExpectSchemaHolds((work / "uncompared.json").string(), r.out);
}

// Debian's wubi86, edited in a copy: a word with ASCII that no source carries, a
// character given another's code, and a code's words reordered.
class DiffOfWubi86 : public Diff {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kWubi)) GTEST_SKIP() << kWubi << " is not installed";
    original = test::ReadFile(kWubi);
  }
  // The copy with one line replaced by another.
  std::string Edited(const std::string& name, const std::string& line,
                     const std::string& replacement) {
    std::string text = original;
    const std::size_t at = text.find("\n" + line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    text.replace(at + 1, line.size(), replacement);
    return Write(name, text);
  }
  static constexpr const char* kWubi = "/usr/share/rime-data/wubi86.dict.yaml";
  std::string original;
};

TEST_F(DiffOfWubi86, EveryChangeIsTold) {
  const std::string same = Write("wubi86.dict.yaml", original);
  struct Case {
    std::string line, replacement;
    std::string out;  // the lines before the sets' lines
    std::vector<std::string> setLines;
  };
  const std::vector<Case> cases = {
      // A word a source cannot carry is compared as the file holds it.
      {"AA制\taarm\t985000",
       "AA制\taarn\t985000",
       "~ AA制 (no source carries it)\taarm -> aarn\n",
       {}},
      // 的 at 工's full code: gb2312 gains a group of two, and 工, less often typed, is
      // second there now.
      {"的\trqyy\t4220000000",
       "的\taaaa\t4220000000",
       "~ 的\tr rqy rqyy -> aaaa r rqy\n",
       {"* gb2312 duplicates +2\t工 的\n", "* gb2312 groups +1\taaaa\n",
        "* gb2312 not first +1\t工\n"}},
      // 工 weighed above 㠭 and 恭恭敬敬 at aaaa, now below: it moved, and it was first.
      {"工\taaaa\t551000000",
       "工\taaaa\t1",
       "^ aaaa\t工 1 -> 3; first 工 -> 恭恭敬敬\n",
       {"* gb2312 not first +1\t工\n"}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.replacement);
    const std::string edited =
        Edited("edited" + std::to_string(k) + ".dict.yaml", c.line, c.replacement);
    test::RunResult r = test::RunMbgen({"diff", "-q", same, edited});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("* ")), c.out);
    for (const std::string& line : c.setLines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
    r = test::RunMbgen({"diff", "--json", same, edited});
    EXPECT_EQ(r.status, 1);
    ExpectSchemaHolds((work / "wubi86.json").string(), r.out);
  }
  // The same file against itself is the same, its records no source carries included.
  const test::RunResult r = test::RunMbgen({"diff", "-q", kWubi, same});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace mbgen
