// rime's dictionaries as Debian installs them, through the commands a user runs: the
// phrase-building code lookup --char shows for a character is one of its codes (or the
// stem the dictionary gives it), encode gives a phrase the same codes from the table as
// from its source, and rime's own compiler takes the export, named after its file, with
// every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/rime/RimeDictionary.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunMbgen;
using test::RunProgram;
using test::RunResult;

// Takes installed rime dictionaries through a chain of mbgen commands in which each step reads
// what an earlier one wrote: import makes the source t.txt, compile makes t.mb from it, and
// lookup, encode and export work on these two. The test decodes t.txt by itself, so that it has
// its own list of codes to hold the answers of lookup against. The tests after it use a tiny
// pinyin dictionary whose entries can be counted by hand, to pin what joining syllables and the
// vocabulary add. Missing dictionaries or a missing deployer skip the checks that need them.
constexpr const char* kRimeData = "/usr/share/rime-data/";
constexpr const char* kDeployer = "/usr/bin/rime_deployer";

struct RimeTable {
  const char* dictionary;
  bool rules;  // its encoder rules are rule lines a source can hold
  // Added to the import command; luna_pinyin needs --join-syllables because its codes are
  // syllables separated by blanks.
  std::vector<std::string> importOptions;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RimeTable. Without it a failure would print the raw bytes of the struct, pointers included.
void PrintTo(const RimeTable& table, std::ostream* out) {
  *out << table.dictionary;
}

// A final line break adds no empty line at the end, and a last line without one is still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RimeTables : public ::testing::TestWithParam<RimeTable> {
 protected:
  std::string Path(const std::string& name) const { return (work.path() / name).string(); }
  test::TempDir work;
};

TEST_P(RimeTables, CharactersPhrasesAndExportAsRimeHasThem) {
  const RimeTable& t = GetParam();
  const std::string dictionary = std::string(kRimeData) + t.dictionary + ".dict.yaml";
  if (!fs::exists(dictionary)) GTEST_SKIP() << dictionary << " is not installed (./dev setup)";
  const std::string source = Path("t.txt");
  std::vector<std::string> args{"import", "-q", "--from", "rime", dictionary, "-o", source};
  args.insert(args.end(), t.importOptions.begin(), t.importOptions.end());
  ASSERT_EQ(RunMbgen(args).status, 0);
  ASSERT_EQ(RunMbgen({"compile", "-q", source, "-o", Path("t.mb")}).status, 0);

  // The codes of each character, and the stems the dictionary gives.
  const std::string bytes = test::ReadFile(source);
  std::u16string units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  std::map<std::u16string, std::set<std::u16string>> codes;
  std::vector<std::string> phrases;
  bool text = false;
  for (std::size_t at = 0; at < units.size();) {
    std::size_t end = units.find(u"\r\n", at);
    if (end == std::u16string::npos) end = units.size();
    const std::u16string line = units.substr(at, end - at);
    at = end + 2;
    if (!text) {
      text = line == u"[Text]";
      continue;
    }
    std::size_t split = 0;
    while (split < line.size() && !(line[split] >= u'\'' && line[split] <= u'{')) ++split;
    const std::u16string word = line.substr(0, split);
    const std::u16string code = line.substr(split, line.find(u' ') - split);
    if (word.size() == 1) {
      codes[word].insert(code);
    } else if (phrases.size() < 20000 && word.size() > 1) {
      phrases.push_back(Utf8FromUtf16(word));
    }
  }
  std::set<std::u16string> stems;
  {
    ImportReport report;
    const ForeignTable table = ReadRimeDictionary(dictionary, ReadFileBytes(dictionary), report);
    for (const ForeignStem& s : table.stems) stems.insert(Utf16FromUtf8(s.character + s.code));
  }
  std::vector<std::string> lookup{"lookup", Path("t.mb")};
  for (const auto& [character, list] : codes) {
    if (character[0] < 0xD800 || character[0] > 0xDFFF) {
      lookup.push_back("--char");
      lookup.push_back(Utf8FromUtf16(character));
    }
  }
  const RunResult looked = RunMbgen(lookup);
  std::size_t checked = 0;
  std::vector<std::string> wrong;
  for (const std::string& line : Lines(looked.out)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::u16string character = Utf16FromUtf8(line.substr(0, tab));
    const std::u16string stored = Utf16FromUtf8(line.substr(tab + 1));
    ++checked;
    if (!codes[character].contains(stored) && !stems.contains(character + stored) &&
        wrong.size() < 10) {
      wrong.push_back(line);
    }
  }
  EXPECT_GT(checked, 1000u) << looked.err;
  EXPECT_TRUE(wrong.empty()) << "characters whose phrase-building code is none of theirs: "
                             << ::testing::PrintToString(wrong);

  // Phrases coded from the table and from its source.
  {
    std::ofstream out(Path("phrases.txt"));
    for (const std::string& p : phrases) out << p << '\n';
  }
  const RunResult fromSource = RunMbgen({"encode", "-q", source, Path("phrases.txt")});
  const RunResult fromTable = RunMbgen({"encode", "-q", Path("t.mb"), Path("phrases.txt")});
  if (t.rules) {
    EXPECT_NE(fromSource.out.find('\t'), std::string::npos) << fromSource.err;
  }
  EXPECT_EQ(fromTable.status, fromSource.status);
  EXPECT_EQ(fromTable.out, fromSource.out);

  // rime's compiler takes the export, named after its file, with every entry.
  if (!fs::exists(kDeployer)) GTEST_SKIP() << kDeployer << " is not installed (librime-bin)";
  const std::string name = std::string("mbgen_") + t.dictionary;
  const fs::path folder = work.path() / "rime";
  fs::create_directories(folder);
  const RunResult exported = RunMbgen({"export", "--to", "rime", "--schema", source, "-o",
                                       (folder / (name + ".dict.yaml")).string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::size_t of = exported.err.find(" of ");
  ASSERT_NE(of, std::string::npos) << exported.err;
  const std::string written = exported.err.substr(exported.err.rfind(' ', of - 1) + 1,
                                                  of - exported.err.rfind(' ', of - 1) - 1);
  // The schema --schema writes beside it is one rime's deployer builds as it is.
  const std::string schema = test::ReadFile(folder / (name + ".schema.yaml"));
  EXPECT_NE(schema.find("schema_id: " + name + "\n"), std::string::npos) << schema;
  EXPECT_NE(schema.find("dictionary: " + name + "\n"), std::string::npos) << schema;
  std::ofstream(folder / "default.yaml") << "schema_list:\n  - schema: " << name << "\n";
  const RunResult deployed =
      RunProgram({"env", "GLOG_logtostderr=1", "GLOG_minloglevel=0", kDeployer, "--build",
                  folder.string(), folder.string(), (folder / "build").string()});
  ASSERT_EQ(deployed.status, 0) << deployed.err;
  EXPECT_TRUE(fs::exists(folder / "build" / (name + ".table.bin"))) << deployed.err.substr(0, 4000);
  EXPECT_NE(deployed.err.find("Pass 3: total " + written + " entries collected."),
            std::string::npos)
      << written << " entries exported; " << deployed.err.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Installed, RimeTables,
                         ::testing::Values(RimeTable{"wubi86", true, {}},
                                           RimeTable{"cangjie5", false, {}},
                                           RimeTable{"stroke", false, {}},
                                           RimeTable{"luna_pinyin", false, {"--join-syllables"}}),
                         [](const ::testing::TestParamInfo<RimeTable>& p) {
                           // Becomes part of the test's name, so it must be unique and hold only
                           // letters, digits and underscores.
                           return std::string(p.param.dictionary);
                         });

// A pinyin dictionary of our own, its syllables separated by blanks, with a vocabulary.
class PinyinDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(work / "py.dict.yaml",
                    "---\nname: py\nuse_preset_vocabulary: true\n...\n"
                    "世\tshi\n界\tjie\n西\txi\n安\tan\n先\txian\t5%\n世界\tshi jie\n");
    // 西安 and 安西 are not in the dictionary, so their codes have to be put together from those of 西
    // (xi) and 安 (an).
    test::WriteFile(work / "essay.txt", "先\t100\n西安\t80\n安西\t1\n");
  }
  std::string Path(const std::string& name) const { return (work.path() / name).string(); }
  test::TempDir work;
};

TEST_F(PinyinDictionary, JoinsSyllablesOnlyWhenAskedAndSaysWhatItWouldKeep) {
  const RunResult plain =
      RunMbgen({"import", "--from", "rime", Path("py.dict.yaml"), "-o", Path("a.txt")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // 西安 and 安西 come from the vocabulary.
  EXPECT_NE(plain.err.find("5 entries written"), std::string::npos) << plain.err;
  // The five single characters are written; 世界, 西安 and 安西 have codes of two syllables and are the
  // three left out. Joining brings the total to 8.
  EXPECT_NE(plain.err.find("--join-syllables would keep 3 more entries"), std::string::npos)
      << plain.err;
  const RunResult joined = RunMbgen(
      {"import", "--from", "rime", "--join-syllables", Path("py.dict.yaml"), "-o", Path("b.txt")});
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_NE(joined.err.find("8 entries written"), std::string::npos) << joined.err;
  EXPECT_EQ(joined.err.find("would keep"), std::string::npos);
  // 先 has 5 % of its vocabulary weight, 西安 its whole: 西安 first under xian.
  ASSERT_EQ(RunMbgen({"compile", "-q", Path("b.txt"), "-o", Path("b.mb")}).status, 0);
  const RunResult xian = RunMbgen({"lookup", Path("b.mb"), "xian"});
  // 先 weighs 5 % of 100, which is 5, against 80 for 西安.
  EXPECT_EQ(Lines(xian.out), (std::vector<std::string>{"西安\txian", "先\txian"}));
  // Without its phrases the vocabulary still gives the weights.
  const RunResult none = RunMbgen({"import", "--from", "rime", "--no-vocabulary",
                                   "--join-syllables", Path("py.dict.yaml"), "-o", Path("c.txt")});
  // The five characters and 世界, which the dictionary lists itself.
  EXPECT_NE(none.err.find("6 entries written"), std::string::npos) << none.err;
}

TEST_F(PinyinDictionary, AVocabularyNamedMustBeReadAndIsForRimeOnly) {
  test::WriteFile(work / "other.txt", "先\t1\n西安\t900\n");
  const RunResult named = RunMbgen({"import", "--from", "rime", "--join-syllables", "--vocabulary",
                                    Path("other.txt"), Path("py.dict.yaml"), "-o", Path("d.txt")});
  ASSERT_EQ(named.status, 0) << named.err;
  const RunResult missing = RunMbgen({"import", "--from", "rime", "--vocabulary", Path("none.txt"),
                                      Path("py.dict.yaml"), "-o", Path("e.txt")});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
  // A vocabulary given by name and not found ends the import without leaving an output file,
  // unlike the absent essay.txt at the end of this test.
  EXPECT_FALSE(fs::exists(Path("e.txt")));
  const RunResult ibus = RunMbgen(
      {"import", "--from", "ibus", "--join-syllables", Path("py.dict.yaml"), "-o", Path("f.txt")});
  EXPECT_EQ(ibus.status, 64);
  // Without the vocabulary beside it, the import says so and goes on.
  fs::remove(work / "essay.txt");
  const RunResult alone =
      RunMbgen({"import", "--from", "rime", Path("py.dict.yaml"), "-o", Path("g.txt")});
  EXPECT_EQ(alone.status, 0);
  EXPECT_NE(alone.err.find("preset vocabulary"), std::string::npos) << alone.err;
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

// A schema read directly, and the table a user types with it given back to rime with a
// schema of its own: rime's deployer builds it with every entry exported.
TEST(RimeSchemaTables, ADoublePinyinSchemaGoesBackToRimeWithEveryEntry) {
  const std::string schema = std::string(kRimeData) + "double_pinyin.schema.yaml";
  if (!fs::exists(schema)) GTEST_SKIP() << schema << " is not installed (./dev setup)";
  if (!fs::exists(kDeployer)) GTEST_SKIP() << kDeployer << " is not installed (librime-bin)";
  test::TempDir work;
  const std::string source = (work / "dp.txt").string();
  const RunResult imported = RunMbgen({"import", "--from", "rime", schema, "-o", source});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const fs::path folder = work.path() / "rime";
  fs::create_directories(folder);
  const RunResult exported = RunMbgen(
      {"export", "--to", "rime", "--schema", source, "-o", (folder / "mydp.dict.yaml").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string text = test::ReadFile(folder / "mydp.schema.yaml");
  EXPECT_NE(text.find("name: \"自然碼雙拼\""), std::string::npos) << text;  // the table's own name
  const std::size_t of = exported.err.find(" of ");
  ASSERT_NE(of, std::string::npos) << exported.err;
  const std::string written = exported.err.substr(exported.err.rfind(' ', of - 1) + 1,
                                                  of - exported.err.rfind(' ', of - 1) - 1);
  std::ofstream(folder / "default.yaml") << "schema_list:\n  - schema: mydp\n";
  const RunResult deployed =
      RunProgram({"env", "GLOG_logtostderr=1", "GLOG_minloglevel=0", kDeployer, "--build",
                  folder.string(), folder.string(), (folder / "build").string()});
  ASSERT_EQ(deployed.status, 0) << deployed.err;
  EXPECT_TRUE(fs::exists(folder / "build" / "mydp.table.bin"));
  EXPECT_NE(deployed.err.find("Pass 3: total " + written + " entries collected."),
            std::string::npos)
      << written << " entries exported; " << deployed.err.substr(0, 4000);

  // The schema is written only where asked, and never over a file that is there.
  const RunResult again = RunMbgen(
      {"export", "--to", "rime", "--schema", source, "-o", (folder / "mydp.dict.yaml").string()});
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  EXPECT_EQ(test::ReadFile(folder / "mydp.schema.yaml"), text);
  EXPECT_EQ(RunMbgen({"export", "--to", "rime", "--schema", "--force", source, "-o",
                      (folder / "mydp.dict.yaml").string()})
                .status,
            0);
  const RunResult toOutput = RunMbgen({"export", "--to", "rime", "--schema", source});
  EXPECT_NE(toOutput.status, 0);
  EXPECT_NE(toOutput.err.find("give -o FILE"), std::string::npos) << toOutput.err;
  const RunResult ibus = RunMbgen(
      {"export", "--to", "ibus", "--schema", source, "-o", (work / "dp.ibus.txt").string()});
  EXPECT_NE(ibus.status, 0);
  EXPECT_NE(ibus.err.find("--schema is taken by --to rime only"), std::string::npos) << ibus.err;
  EXPECT_FALSE(fs::exists(work / "dp.ibus.txt"));
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

// What rime's compiler keeps of an export is what the export counts as written: words of
// noncharacters, format characters, a line separator, a # past the first unit all stay;
// a word beginning with # is the one it would read as a comment, named and left out.
TEST(RimeSchemaTables, RimeKeepsWhatTheExportCountsAsWritten) {
  if (!fs::exists(kDeployer)) GTEST_SKIP() << kDeployer << " is not installed (librime-bin)";
  test::TempDir work;
  const std::vector<std::string> words = {"甲",       "乙\uFDD0", "\uFFFE丙", "丁\U0010FFFF",
                                          "#戊",      "己#",      "庚\u200B", "辛\u00A0",
                                          "壬\uFEFF", "癸\u2028"};
  std::u16string units =
      u"\uFEFFName=nc\r\nMaxCodes=4\r\nUsedCodes=abcdefghijklm\r\n"
      u"WildChar=z\r\nNumRules=0\r\n[Text]\r\n";
  for (std::size_t i = 0; i < words.size(); ++i) {
    units += Utf16FromUtf8(words[i]) + u"a" + static_cast<char16_t>(u'b' + i) + u"\r\n";
  }
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  test::WriteFile(work / "nc.txt", bytes);
  const RunResult exported =
      RunMbgen({"export", "--to", "rime", "--schema", (work / "nc.txt").string(), "-o",
                (work / "nc.dict.yaml").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.err.find("9 of 10 entries written"), std::string::npos) << exported.err;
  EXPECT_NE(exported.err.find("#戊 begins with #"), std::string::npos) << exported.err;
  const RunResult compiled =
      RunProgram({kDeployer, "--compile", (work / "nc.schema.yaml").string(), work.path().string(),
                  kRimeData, (work / "build").string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  std::size_t kept = 0;
  for (const std::string& line : Lines(test::ReadFile(work / "build" / "nc.table.txt"))) {
    if (!line.empty() && line[0] != '#') ++kept;
  }
  EXPECT_EQ(kept, 9u);
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

// --install writes into the user's rime folder that is there, fcitx5-rime's before
// ibus-rime's, named as the table, and never over a file that is there without --force.
TEST(RimeSchemaTables, InstallWritesIntoTheUsersRimeFolder) {
  test::TempDir home;
  test::WriteFile(home / "t.txt", [] {
    const std::u16string units =
        u"\uFEFFName=mine\r\nMaxCodes=4\r\nUsedCodes=abcd\r\nWildChar=z\r\nNumRules=0\r\n"
        u"[Text]\r\n甲ab\r\n乙ab\r\n";
    std::string bytes;
    for (char16_t u : units) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    return bytes;
  }());
  const std::vector<std::string> env = {"env", "HOME=" + home.path().string()};
  const std::vector<std::string> install = {"export",    "--to",     "rime",
                                            "--install", "--schema", (home / "t.txt").string()};
  const RunResult none = RunMbgen(install, env);
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.err.find("finds no rime user folder"), std::string::npos) << none.err;
  const fs::path ibus = home.path() / ".config/ibus/rime";
  const fs::path fcitx5 = home.path() / ".local/share/fcitx5/rime";
  fs::create_directories(ibus);
  const RunResult toIbus = RunMbgen(install, env);
  ASSERT_EQ(toIbus.status, 0) << toIbus.err;
  EXPECT_NE(toIbus.err.find("(the user folder of ibus-rime)"), std::string::npos) << toIbus.err;
  EXPECT_TRUE(fs::exists(ibus / "mine.dict.yaml"));
  EXPECT_TRUE(fs::exists(ibus / "mine.schema.yaml"));
  const RunResult again = RunMbgen(install, env);
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  fs::create_directories(fcitx5);
  const RunResult toFcitx5 = RunMbgen(install, env);
  ASSERT_EQ(toFcitx5.status, 0) << toFcitx5.err;
  EXPECT_TRUE(fs::exists(fcitx5 / "mine.dict.yaml"));
  std::vector<std::string> both = install;
  both.insert(both.end(), {"-o", (home / "x.dict.yaml").string()});
  EXPECT_NE(RunMbgen(both, env).status, 0);
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

// The lines of a schema rime's deployer compiled, but its build information (the times
// of the files it read), which no two builds share.
std::vector<std::string> CompiledLines(const fs::path& file) {
  std::vector<std::string> lines;
  bool buildInfo = false;
  for (const std::string& line : Lines(test::ReadFile(file))) {
    if (!line.empty() && line[0] != ' ') buildInfo = line.starts_with("__build_info:");
    if (!buildInfo) lines.push_back(line);
  }
  return lines;
}

// --settings-from an original schema: rime's deployer builds the schema --schema writes,
// and what it compiles of it is what it compiles of the original (its presets, switches,
// engine, reverse lookup and translator settings) but for what the table changes: the
// schema's id and name, the dictionary and the speller's alphabet.
TEST(RimeSchemaTables, SettingsFromASchemaGoIntoTheSchemaRimeBuilds) {
  const std::string original = std::string(kRimeData) + "wubi86.schema.yaml";
  if (!fs::exists(original)) GTEST_SKIP() << original << " is not installed (./dev setup)";
  if (!fs::exists(kDeployer)) GTEST_SKIP() << kDeployer << " is not installed (librime-bin)";
  test::TempDir work;
  const std::string source = (work / "w.txt").string();
  ASSERT_EQ(RunMbgen({"import", "-q", "--from", "rime", std::string(kRimeData) + "wubi86.dict.yaml",
                      "-o", source})
                .status,
            0);
  const fs::path folder = work.path() / "rime";
  fs::create_directories(folder);
  const std::string output = (folder / "mywubi.dict.yaml").string();
  const RunResult noSchema =
      RunMbgen({"export", "--to", "rime", "--settings-from", original, source, "-o", output});
  EXPECT_NE(noSchema.status, 0);
  EXPECT_NE(noSchema.err.find("give --schema too"), std::string::npos) << noSchema.err;
  EXPECT_FALSE(fs::exists(output));
  const RunResult notASchema = RunMbgen({"export", "--to", "rime", "--schema", "--settings-from",
                                         source + ".schema.yaml", source, "-o", output});
  EXPECT_NE(notASchema.status, 0);
  EXPECT_FALSE(fs::exists(output));

  const RunResult exported = RunMbgen(
      {"export", "--to", "rime", "--schema", "--settings-from", original, source, "-o", output});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::size_t of = exported.err.find(" of ");
  ASSERT_NE(of, std::string::npos) << exported.err;
  const std::string written = exported.err.substr(exported.err.rfind(' ', of - 1) + 1,
                                                  of - exported.err.rfind(' ', of - 1) - 1);
  std::ofstream(folder / "default.custom.yaml")
      << "patch:\n  schema_list:\n    - schema: mywubi\n    - schema: wubi86\n";
  const RunResult deployed =
      RunProgram({"env", "GLOG_logtostderr=1", "GLOG_minloglevel=0", kDeployer, "--build",
                  folder.string(), kRimeData, (folder / "build").string()});
  ASSERT_EQ(deployed.status, 0) << deployed.err;
  ASSERT_TRUE(fs::exists(folder / "build" / "mywubi.table.bin")) << deployed.err.substr(0, 4000);
  EXPECT_NE(deployed.err.find("Pass 3: total " + written + " entries collected."),
            std::string::npos)
      << written << " entries exported; " << deployed.err.substr(0, 4000);

  std::vector<std::string> ours = CompiledLines(folder / "build" / "mywubi.schema.yaml");
  const std::vector<std::string> theirs = CompiledLines(folder / "build" / "wubi86.schema.yaml");
  ASSERT_GT(theirs.size(), 100u);  // the presets are in
  const std::vector<std::string> changed = {"  schema_id: mywubi", "  name: wubi86",
                                            "  dictionary: mywubi",
                                            "  alphabet: abcdefghijklmnopqrstuvwxyz"};
  for (const std::string& line : changed) {
    EXPECT_NE(std::find(ours.begin(), ours.end(), line), ours.end()) << line;
  }
  std::vector<std::string> same;
  for (const std::string& line : ours) {
    if (line == changed[0])
      same.push_back("  schema_id: wubi86");
    else if (line == changed[1])
      same.push_back("  name: \"五笔86\"");
    else if (line == changed[2])
      same.push_back("  dictionary: wubi86");
    else if (line != changed[3])
      same.push_back(line);
  }
  EXPECT_EQ(same, theirs);
}

// A source's own name goes to rime and back: the dictionary's name is its file's, the
// schema carries the table's, and an import of the schema names the table after it.
TEST(RimeSchemaTables, TheTablesNameGoesToRimeAndBackThroughTheSchema) {
  test::TempDir work;
  test::WriteFile(work / "t.txt",
                  test::BytesOf(test::SourceText({u"Name=我的五筆", u"MaxCodes=4",
                                                  u"UsedCodes=abcd", u"WildChar=z", u"NumRules=0",
                                                  u"[Text]", u"甲ab", u"乙ab", u"丙abc"})));
  const fs::path folder = work.path() / "rime";
  fs::create_directories(folder);
  ASSERT_EQ(RunMbgen({"export", "-q", "--to", "rime", "--schema", (work / "t.txt").string(), "-o",
                      (folder / "mine.dict.yaml").string()})
                .status,
            0);
  const auto nameOf = [&](const fs::path& input) {
    const std::string back = (work / (input.filename().string() + ".txt")).string();
    const RunResult imported =
        RunMbgen({"import", "-q", "--from", "rime", input.string(), "-o", back});
    EXPECT_EQ(imported.status, 0) << imported.err;
    const std::string bytes = test::ReadFile(back);
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    const std::size_t at = units.find(u"Name=");
    if (at == std::u16string::npos) return std::string();
    return Utf8FromUtf16(units.substr(at + 5, units.find(u"\r\n", at) - at - 5));
  };
  EXPECT_EQ(nameOf(folder / "mine.schema.yaml"), "我的五筆");
  EXPECT_EQ(nameOf(folder / "mine.dict.yaml"), "mine");  // rime's name is the file's
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

// The name a dictionary gives itself (its head's `name:`), by which rime finds it.
std::string DeclaredName(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line) && line != "...";) {
    if (!line.starts_with("name:")) continue;
    std::string name = line.substr(5);
    std::erase(name, '"');
    std::erase(name, ' ');
    return name;
  }
  return {};
}

// The entries rime's compiler collects of the dictionary `file` (its log's "Pass 3: total
// N entries collected."): deployed with a schema of our own naming it, in a folder that
// holds it under the name it gives itself (array30_main.dict.yaml is array30) and every
// other dictionary and word list Debian installs for rime (the tables it imports, its
// vocabulary).
std::optional<std::size_t> RimeCollectsIn(const fs::path& folder, const std::string& name);
std::optional<std::size_t> RimeCollects(const std::string& file, const fs::path& folder) {
  const std::string name = DeclaredName(std::string(kRimeData) + file);
  if (name.empty()) return std::nullopt;
  fs::create_directories(folder);
  for (const auto& f : fs::directory_iterator(kRimeData)) {
    const std::string other = f.path().filename().string();
    if ((other.ends_with(".dict.yaml") || other.ends_with(".txt")) &&
        other != name + ".dict.yaml" && other != file) {
      fs::create_symlink(f.path(), folder / other);
    }
  }
  fs::create_symlink(fs::path(kRimeData) / file, folder / (name + ".dict.yaml"));
  return RimeCollectsIn(folder, name);
}

// The same of the dictionary `name` of `folder`.
std::optional<std::size_t> RimeCollectsIn(const fs::path& folder, const std::string& name) {
  std::ofstream(folder / "count.schema.yaml")
      << "schema:\n  schema_id: count\n  name: count\nengine:\n  translators: "
         "[table_translator]\ntranslator:\n  dictionary: \""
      << name << "\"\n";
  std::ofstream(folder / "default.yaml") << "schema_list:\n  - schema: count\n";
  const RunResult deployed =
      RunProgram({"env", "GLOG_logtostderr=1", "GLOG_minloglevel=0", kDeployer, "--build",
                  folder.string(), folder.string(), (folder / "build").string()});
  // A dictionary of words without codes (jyut6ping3.maps) collects none, and rime fails.
  const std::string said = "Pass 3: total ";
  const std::size_t at = deployed.err.rfind(said);
  if (at == std::string::npos) return std::nullopt;
  return std::stoull(deployed.err.substr(at + said.size()));
}

std::vector<std::string> RimeDictionaryFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& f : fs::directory_iterator(kRimeData, error)) {
    const std::string name = f.path().filename().string();
    if (name.ends_with(".dict.yaml")) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.push_back("none");  // skipped: nothing is installed
  return files;
}

// Every dictionary Debian installs for rime: what rime's compiler collects of it is what
// the import keeps, its syllables joined, and what it counts as left out.
class RimeCounts : public ::testing::TestWithParam<std::string> {};

TEST_P(RimeCounts, TheImportKeepsOrCountsWhatRimeCollects) {
  const std::string& file = GetParam();
  const std::string path = std::string(kRimeData) + file;
  if (!fs::exists(path)) GTEST_SKIP() << kRimeData << " holds no dictionary (./dev setup)";
  if (!fs::exists(kDeployer)) GTEST_SKIP() << kDeployer << " is not installed (librime-bin)";
  test::TempDir work;
  const std::optional<std::size_t> collected = RimeCollects(file, work / "rime");
  ASSERT_TRUE(collected.has_value()) << "rime's deployer does not compile " << file;
  ImportReport report;
  report.keepEveryLoss();
  RimeImportOptions options;
  options.joinSyllables = true;
  std::size_t kept = 0;
  std::u16string source;
  try {
    const ForeignTable table =
        ReadRimeDictionary(path, ReadFileBytes(path), report, nullptr, options);
    ImportedSource imported = SourceFromForeignTable(table, {}, report);
    kept = imported.entries;
    source = std::move(imported.units);
  } catch (const Error&) {
    // No entry a source can hold (array30_emoji, jyut6ping3.maps): kept stays 0.
  }
  // Every entry left out, but a one-syllable code given to its text again, which rime's
  // collector drops too ("the text ... again"), a word without a code that rime's encoder
  // cannot code either (its "Encode failure"), and phrase-building codes, which are no
  // entries. A longer code given again (and readings joined to one code) rime keeps.
  std::size_t leftOut = 0;
  std::map<std::string, std::size_t> kinds;
  for (const DroppedRecord& d : report.dropped()) {
    const bool stem = d.kind == Loss::StemNotKey || d.kind == Loss::StemNoSlot ||
                      d.kind == Loss::StemNoEntry || d.kind == Loss::StemSecond ||
                      d.kind == Loss::StemNotKeptByPeer;
    const bool rimeDrops =
        (d.kind == Loss::Repeated && d.reason.starts_with("the text ")) || d.kind == Loss::NoCode;
    if (stem || rimeDrops) continue;
    ++leftOut;
    ++kinds[std::to_string(static_cast<int>(d.kind))];
  }
  EXPECT_EQ(*collected, kept + leftOut)
      << kept << " kept, " << leftOut << " left out: " << ::testing::PrintToString(kinds);
  if (kept == 0) return;

  // And rime's compiler collects every entry of the source's export.
  test::WriteFile(work / "t.txt", test::BytesOf(source));
  const fs::path folder = work / "export";
  fs::create_directories(folder);
  const RunResult exported = RunMbgen({"export", "--to", "rime", (work / "t.txt").string(), "-o",
                                       (folder / "exp.dict.yaml").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(
      exported.err.find(std::to_string(kept) + " of " + std::to_string(kept) + " entries written"),
      std::string::npos)
      << exported.err;
  EXPECT_EQ(RimeCollectsIn(folder, "exp"), kept);
}

INSTANTIATE_TEST_SUITE_P(Installed, RimeCounts, ::testing::ValuesIn(RimeDictionaryFiles()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           std::string name = p.param.substr(0, p.param.find(".dict.yaml"));
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace mbgen
