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
    "reordered": [{"code": "a", "old": ["一", "工"], "new": ["工", "一"]}],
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
            "^ a\t一 工 -> 工 一\n");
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

}  // namespace
}  // namespace mbgen
