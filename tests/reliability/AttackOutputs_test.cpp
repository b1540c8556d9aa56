// Outputs aimed at what a run reads, through the real command line: a page, a JSON
// document or a listing that would land on an input, on a table the input imports or on
// the vocabulary it uses; a dangling link and "-" given as the page; a text given as a
// table. Each ends as a row says, with every file of the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunMbgen.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

constexpr const char* kPageStart = "<!DOCTYPE html>";

struct Attack {
  const char* name;
  // The arguments of the run, in the folder of the fixtures (see Fill).
  std::function<std::vector<std::string>(const fs::path& dir)> make;
  int status;
  std::string untouched = {};  // the file aimed at, whose bytes stay (when not empty)
  std::string message = {};    // in standard error (when not empty)
  // When not empty, standard output is added to this file of the folder, as >> does.
  std::string appendTo = {};
  // Files of the folder that the run writes (pages), left out of the comparison.
  std::vector<std::string> written = {};
  std::string outStart = {};  // what standard output begins with (when not empty)
  std::string link = {};      // a symbolic link of the folder that stays one
};

// A rime dictionary that imports another table and uses the preset vocabulary beside it,
// a source, and a UTF-8 text that is neither.
void Fill(const fs::path& dir) {
  test::WriteFile(dir / "main.dict.yaml",
                  "---\nname: main\nversion: '1'\nsort: original\nuse_preset_vocabulary: true\n"
                  "import_tables:\n  - extra\n...\n工\ta\n了\tb\n");
  test::WriteFile(dir / "extra.dict.yaml",
                  "---\nname: extra\nversion: '1'\nsort: original\n...\n以\tc\n");
  test::WriteFile(dir / "essay.txt", "工了\t5\n以\t3\n");
  test::WriteFile(
      dir / "s.txt",
      test::BytesOf(test::SourceText({u"Name=源", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                      u"NumRules=0", u"[Text]", u"一a", u"丁ab"})));
  test::WriteFile(dir / "u.txt", "Name=x\nMaxCodes=2\nUsedCodes=ab\n[Text]\n一a\n");
}

std::vector<std::string> Args(const fs::path& dir, std::vector<std::string> args) {
  for (std::string& a : args) {
    if (a.find('.') != std::string::npos) a = (dir / a).string();
  }
  return args;
}

// The arguments, with the files of the folder named by their paths.
std::function<std::vector<std::string>(const fs::path&)> Run(std::vector<std::string> args) {
  return [args](const fs::path& dir) { return Args(dir, args); };
}

const std::vector<Attack>& Attacks() {
  static const std::vector<Attack> attacks = {
      // Every file a run reads is kept from its outputs.
      {.name = "StatsPageOverTheVocabulary",
       .make = Run({"stats", "main.dict.yaml", "--html", "essay.txt"}),
       .status = 64,
       .untouched = "essay.txt",
       .message = "essay.txt is the input itself; nothing was written"},
      {.name = "StatsPageOverAnImportedTable",
       .make = Run({"stats", "-q", "main.dict.yaml", "--html", "extra.dict.yaml"}),
       .status = 64,
       .untouched = "extra.dict.yaml",
       .message = "extra.dict.yaml is the input itself; nothing was written"},
      {.name = "StatsPageThroughALinkToTheVocabulary",
       .make =
           [](const fs::path& dir) {
             fs::create_symlink("essay.txt", dir / "page.html");
             return Args(dir, {"stats", "main.dict.yaml", "--html", "page.html"});
           },
       .status = 64,
       .untouched = "essay.txt",
       .message = "page.html is the same file as the input "},
      {.name = "StatsPageBesideTheInputsIsWritten",
       .make = Run({"stats", "-q", "main.dict.yaml", "--html", "page.html"}),
       .status = 0,
       .written = {"page.html"}},
      {.name = "StatsJsonAddedToTheVocabulary",
       .make = Run({"stats", "--json", "main.dict.yaml"}),
       .status = 64,
       .untouched = "essay.txt",
       .message = "standard output is the same file as the input ",
       .appendTo = "essay.txt"},
      {.name = "StatsTableAddedToAnImportedTable",
       .make = Run({"stats", "main.dict.yaml", "s.txt"}),
       .status = 64,
       .untouched = "extra.dict.yaml",
       .message = "standard output is the same file as the input ",
       .appendTo = "extra.dict.yaml"},
      {.name = "StatsPageToStandardOutputAddedToTheVocabulary",
       .make = Run({"stats", "main.dict.yaml", "--html", "-"}),
       .status = 64,
       .untouched = "essay.txt",
       .message = "standard output is the same file as the input ",
       .appendTo = "essay.txt"},
      {.name = "DiffAddedToAnImportedTable",
       .make = Run({"diff", "s.txt", "main.dict.yaml"}),
       .status = 2,
       .untouched = "extra.dict.yaml",
       .message = "standard output is the same file as the input ",
       .appendTo = "extra.dict.yaml"},
      {.name = "DiffJsonAddedToTheVocabulary",
       .make = Run({"diff", "--json", "main.dict.yaml", "s.txt"}),
       .status = 2,
       .untouched = "essay.txt",
       .message = "standard output is the same file as the input ",
       .appendTo = "essay.txt"},
      {.name = "ImportOverTheVocabulary",
       .make = Run({"import", "--from", "rime", "main.dict.yaml", "-o", "essay.txt"}),
       .status = 64,
       .untouched = "essay.txt",
       .message = "essay.txt is the input itself; nothing was written"},
      // A text given as a table is told what takes it, as compile tells it.
      {.name = "StatsOfAUtf8Text",
       .make = Run({"stats", "u.txt"}),
       .status = 1,
       .message = "u.txt: error: the file is a text, not a source or code table: 'mbgen import "},
      {.name = "DiffOfAUtf8Text",
       .make = Run({"diff", "s.txt", "u.txt"}),
       .status = 2,
       .message = "u.txt: error: the file is a text, not a source or code table: 'mbgen import "},
      // The page goes where a link points, and "-" is standard output.
      {.name = "StatsPageThroughADanglingLink",
       .make =
           [](const fs::path& dir) {
             fs::create_symlink("made.html", dir / "page.html");
             return Args(dir, {"stats", "-q", "s.txt", "--html", "page.html"});
           },
       .status = 0,
       .written = {"made.html", "page.html"},
       .link = "page.html"},
      {.name = "StatsPageToStandardOutput",
       .make = Run({"stats", "s.txt", "--html", "-"}),
       .status = 0,
       .outStart = kPageStart},
      {.name = "StatsPageAndJsonBothToStandardOutput",
       .make = Run({"stats", "s.txt", "--html", "-", "--json"}),
       .status = 64,
       .message = "--html - and --json both write standard output"},
  };
  return attacks;
}

// The state of a folder without the files a run may write.
test::FolderState Without(const test::FolderState& state, const std::vector<std::string>& names) {
  test::FolderState kept;
  for (std::size_t k = 0; k < state.names.size(); ++k) {
    if (std::find(names.begin(), names.end(), state.names[k]) != names.end()) continue;
    kept.names.push_back(state.names[k]);
    kept.contents.push_back(state.contents[k]);
  }
  return kept;
}

void PrintTo(const Attack& attack, std::ostream* out) {
  *out << attack.name;
}

class AttackOutputs : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackOutputs, EndAsTheRowSaysWithTheFolderAsItWas) {
  const Attack& attack = GetParam();
  test::TempDir dir;
  Fill(dir.path());
  const std::vector<std::string> args = attack.make(dir.path());
  const test::FolderState before = test::StateOf(dir);
  const std::string aimedAt =
      attack.untouched.empty() ? "" : test::ReadFile(dir / attack.untouched);

  RunResult r;
  if (attack.appendTo.empty()) {
    r = test::RunMbgen(args);
  } else {
    std::vector<std::string> shell = {
        "sh", "-c", "exec \"$@\" >> '" + (dir / attack.appendTo).string() + "'", "sh", MBGEN_EXE};
    shell.insert(shell.end(), args.begin(), args.end());
    r = test::RunProgram(shell);
  }

  EXPECT_EQ(r.status, attack.status) << r.err;
  if (!attack.message.empty()) {
    EXPECT_NE(r.err.find(attack.message), std::string::npos) << r.err;
  }
  if (!attack.outStart.empty()) {
    EXPECT_TRUE(r.out.starts_with(attack.outStart)) << r.out.substr(0, 200);
  }
  if (!attack.untouched.empty()) {
    EXPECT_EQ(test::ReadFile(dir / attack.untouched), aimedAt) << attack.untouched << " changed";
  }
  for (const std::string& name : attack.written) {
    EXPECT_TRUE(fs::is_regular_file(dir / name) &&
                test::ReadFile(dir / name).starts_with(kPageStart))
        << name << " is not the page";
  }
  if (!attack.link.empty()) {
    EXPECT_TRUE(fs::is_symlink(dir / attack.link)) << "the link is replaced";
  }
  // Every other file keeps its bytes, and nothing else appears.
  EXPECT_EQ(Without(test::StateOf(dir), attack.written), Without(before, attack.written))
      << "the folder changed";
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackOutputs, ::testing::ValuesIn(Attacks()),
                         [](const ::testing::TestParamInfo<Attack>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace mbgen
