// Every command that writes a file of another kind than it reads refuses an output that is
// its input: by the same path, another spelling of it, a hard link or a symbolic link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

// Gives commands an output path that leads back to their own input and expects a refusal that
// leaves the folder as it was. The parameter is a way of forming such a path; for each, the test
// prepares a source, its compiled table, a libime table and a phrase list, then goes through the
// commands one by one. Each round makes the path, takes a snapshot of the folder, runs the
// command, compares, and removes the link again. A last test shows that a separate file with the
// same bytes is still accepted as output.
struct Link {
  const char* name;
  // Makes, beside the input, the path that the output is given as.
  std::function<std::string(const fs::path& input)> make;
};

// A static inside the function is built at the first call, so the list is ready whenever the suite
// below asks for it, whatever the order in which globals are initialised.
const std::vector<Link>& Links() {
  static const std::vector<Link> links = {
      {"ThePathItself", [](const fs::path& input) { return input.string(); }},
      {"AnotherSpelling",
       [](const fs::path& input) {
         // operator/ does not normalise, so the path keeps its dot, as in work/./t.txt, and
         // differs from the input as a string.
         return (input.parent_path() / "." / input.filename()).string();
       }},
      {"AHardLink",
       [](const fs::path& input) {
         // Neither name is the original and no link can be resolved; only the identity of the file
         // shows that they are one.
         const fs::path link = input.parent_path() / "hard.out";
         fs::create_hard_link(input, link);
         return link.string();
       }},
      {"ASymbolicLink",
       [](const fs::path& input) {
         const fs::path link = input.parent_path() / "soft.out";
         // The target is the bare file name, which is resolved from the link's own folder.
         fs::create_symlink(input.filename(), link);
         return link.string();
       }},
  };
  return links;
}

// What a folder holds: each name, and the bytes of each file or the target of each link.
std::vector<std::string> Contents(const test::TempDir& folder) {
  std::vector<std::string> contents;
  for (const std::string& name : folder.names()) {
    const fs::path path = folder / name;
    // The link is tested first because reading it would follow it: a command that replaced the
    // link by a regular file with the same bytes would otherwise go unnoticed.
    contents.push_back(
        name + "=" +
        (fs::is_symlink(path) ? "-> " + fs::read_symlink(path).string() : test::ReadFile(path)));
  }
  return contents;
}

class OutputIsTheInput : public ::testing::TestWithParam<Link> {};

TEST_P(OutputIsTheInput, IsRefusedByEveryWritingCommandAndNothingChanges) {
  test::TempDir work;
  const fs::path source = work / "t.txt";
  test::WriteFile(
      source, test::BytesOf(test::SourceText({u"Name=例", u"MaxCodes=2", u"UsedCodes=ab",
                                              u"WildChar=z", u"NumRules=0", u"[Text]", u"一a"})));
  // No -o is given: the table lands beside the source as t.mb, which the commands below read.
  ASSERT_EQ(test::RunMbgen({"compile", "-q", source.string()}).status, 0);
  const fs::path table = work / "t.mb";

  struct Command {
    std::vector<std::string> args;  // the output path follows
    // The file that the output is made to coincide with. encode reads two files and therefore
    // appears twice, once for each.
    fs::path input;
  };
  // A table of another framework, and phrases to code.
  const fs::path libime = work / "t.libime";
  test::WriteFile(libime, "KeyCode=ab\nLength=2\n[Data]\nab 甲\n");
  const fs::path phrases = work / "p.utf8";
  test::WriteFile(phrases, "一一\n");
  for (const Command& c : {Command{{"compile", "-q", source.string(), "-o"}, source},
                           Command{{"compile", "--sorted", source.string(), "-o"}, source},
                           Command{{"dump", table.string(), "-o"}, table},
                           Command{{"export", "--to", "rime", source.string(), "-o"}, source},
                           Command{{"export", "--to", "ibus", table.string(), "-o"}, table},
                           Command{{"export", "--to", "libime", source.string(), "-o"}, source},
                           Command{{"import", "--from", "libime", libime.string(), "-o"}, libime},
                           Command{{"encode", source.string(), phrases.string(), "-o"}, source},
                           Command{{"encode", source.string(), phrases.string(), "-o"}, phrases}}) {
    // Must come before the snapshot, since it may create a link that would otherwise count as a
    // change made by the command.
    const std::string output = GetParam().make(c.input);
    const std::vector<std::string> before = Contents(work);
    std::vector<std::string> args = c.args;
    args.push_back(output);
    const test::RunResult r = test::RunMbgen(args);
    EXPECT_EQ(r.status, 64) << args[0] << " " << output << "\n" << r.err;
    // The message depends on the spelling alone: only an output string equal to the input's is
    // called the input itself, while work/./t.txt and both links are named together with the file
    // they lead to.
    const std::string said =
        output == c.input.string()
            ? "the output " + output + " is the input itself"
            : "the output " + output + " is the same file as the input " + c.input.string();
    EXPECT_NE(r.err.find(": error: " + said + "; nothing was written"), std::string::npos) << r.err;
    // Compares names as well as bytes, so a leftover temporary file fails too.
    EXPECT_EQ(Contents(work), before) << args[0] << " changed the folder";
    // The next round creates its link under the same name, which would throw if the old one
    // remained. Removing a name that does not exist is no error.
    for (const char* made : {"hard.out", "soft.out"}) fs::remove(work / made);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputIsTheInput, ::testing::ValuesIn(Links()),
                         [](const auto& test) { return std::string(test.param.name); });

// An output that merely resembles the input is written as usual.
TEST(OutputBesideTheInput, IsWritten) {
  test::TempDir work;
  const fs::path source = work / "t.txt";
  test::WriteFile(source,
                  test::BytesOf(test::SourceText({u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                                  u"NumRules=0", u"[Text]", u"一a"})));
  // Same bytes but a file of its own, so a comparison by content would wrongly refuse it.
  fs::copy_file(source, work / "copy.txt");
  EXPECT_EQ(
      test::RunMbgen({"compile", "-q", source.string(), "-o", (work / "copy.txt").string()}).status,
      0);
  // Relies on the compile above having turned copy.txt into a table, and writes over the existing
  // t.txt.
  EXPECT_EQ(test::RunMbgen({"dump", (work / "copy.txt").string(), "-o", source.string()}).status,
            0);
  // FF FE is the byte order mark of UTF-16 little-endian text, which is what dump writes.
  EXPECT_EQ(test::ReadFile(source).substr(0, 2), "\xFF\xFE");
}

}  // namespace
}  // namespace mbgen
