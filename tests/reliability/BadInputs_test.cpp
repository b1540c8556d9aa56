// Sources that users type, convert with other tools or download, through the real
// `mbgen compile`: each ends with its exit status and a message that names the problem,
// and a table already at the output path is replaced only by a complete new one (never
// damaged, never with a temporary file left beside it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunMbgen.h"
#include "support/Fixtures.h"
#include "table/CodeTableReader.h"
#include "table/VerifyCodeTable.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::SourceText;

// The description of every source below that gets past it: keys a and b.
std::u16string Head() {
  return SourceText(
      {u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]"});
}
constexpr int kFirstEntryLine = 7;

std::string SourceBytes(std::u16string_view entries) {
  return BytesOf(Head() + std::u16string(entries));
}

std::string Repeat(std::u16string_view unit, std::size_t times) {
  std::u16string s;
  s.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return BytesOf(s);
}

enum class Output { Untouched, Replaced };

struct BadInput {
  const char* name;
  // Puts the source into the folder; returns its path.
  std::function<std::string(const fs::path& dir)> make;
  int status;
  std::vector<std::string> messages;  // each in standard error as "mbgen: SOURCE...: message"
  Output output;
  std::string summary;  // for a new table: "N entries, S bytes of entries OK!"
  bool unreadable;      // the source is made unreadable to the run
};

// A source that is refused: the folder stays as it was.
BadInput Refused(const char* name, std::function<std::string(const std::filesystem::path&)> make,
                 int status, std::vector<std::string> messages, bool unreadable = false) {
  return {name, std::move(make), status, std::move(messages), Output::Untouched, "", unreadable};
}

// A source that gives a new table, complete and sound, in place of the earlier one.
BadInput Written(const char* name, std::function<std::string(const std::filesystem::path&)> make,
                 int status, std::vector<std::string> messages, std::string summary) {
  return {name, std::move(make), status, std::move(messages), Output::Replaced, std::move(summary),
          false};
}

std::function<std::string(const fs::path&)> File(std::string bytes) {
  return [bytes = std::move(bytes)](const fs::path& dir) {
    test::WriteFile(dir / "t.txt", bytes);
    return (dir / "t.txt").string();
  };
}

// Where a message about an entry line begins: the line is named beside the source, for
// key errors and for the limits of an entry alike.
std::string AtLine(int entryLine) {
  return ":" + std::to_string(kFirstEntryLine + entryLine - 1) + ": ";
}
std::string InLine(int entryLine) {
  return ":" + std::to_string(kFirstEntryLine + entryLine - 1) + ": error: ";
}

std::string SourceWithName(std::size_t units) {
  return BytesOf(SourceText({u"Name=" + std::u16string(units, u'名'), u"MaxCodes=2",
                             u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]", u"一a"}));
}

// No "[Text]" line: the entries begin with the first line that begins at unit 400 or
// later. Lines of "一a" CR LF are four units long.
std::string NoTextLineSource() {
  std::u16string text =
      SourceText({u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0"});
  for (int i = 0; i < 200; ++i) text += u"一a\r\n";
  return BytesOf(text);
}
// The first line of the entries is the first that begins at unit 400 or later; compile
// names it.
std::string NoTextLineWarning() {
  const std::size_t headUnits =
      SourceText({u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0"}).size();
  const std::size_t line = (400 - headUnits + 3) / 4;  // lines of four units before it
  return ":" + std::to_string(5 + line + 1) +
         ": warning: no [Text] line begins before unit 400: the entries are read from this line "
         "on (unit " +
         std::to_string(headUnits + 4 * line) +
         ", the first line that begins at unit 400 or later)";
}
std::string NoTextLineSummary() {
  const std::size_t headUnits =
      SourceText({u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0"}).size();
  std::size_t entries = 0;
  for (std::size_t i = 0, at = headUnits; i < 200; ++i, at += 4) entries += at >= 400 ? 1 : 0;
  return std::to_string(entries) + " entries, " + std::to_string(entries * 8) +
         " bytes of entries OK!";
}

// 60 MB whose text block has LF-only line ends: to the scanner one line, whose code
// takes every later code unit.
std::string GiantLfSource() {
  constexpr std::size_t kBytes = 60u << 20;
  std::string bytes = SourceBytes(u"");
  const std::string line = BytesOf(u"一ab\n");
  bytes.reserve(kBytes + line.size() + 4);
  while (bytes.size() < kBytes) bytes += line;
  return bytes + BytesOf(u"\r\n");
}
std::size_t GiantLfCodeUnits() {
  const std::size_t lines = ((60u << 20) - SourceBytes(u"").size() + 7) / 8;
  // "ab" and the LF of the first line make 3 units, the next three lines bring the code
  // to 15 with all their units; from then on only a and b join it (ordinary units join a
  // code only while it is shorter than 15).
  return 15 + 2 * (lines - 4);
}

const std::vector<BadInput>& Cases() {
  static const std::vector<BadInput> cases = {
      Refused("MissingFile", [](const fs::path& dir) { return (dir / "none.txt").string(); }, 3,
              {": error: cannot open: No such file or directory"}),
      Refused("Folder",
              [](const fs::path& dir) {
                fs::create_directory(dir / "t.txt");
                return (dir / "t.txt").string();
              },
              3, {": error: is a folder, not a file"}),
      Refused("UnreadableFile", File(SourceBytes(u"一a\r\n")), 3,
              {": error: cannot open: Permission denied"}, true),
      Refused("NoBytes", File(""), 3,
              {": error: cannot read: the file holds no complete 16-bit unit"}),
      Refused("OneByte", File("\xFF"), 3,
              {": error: cannot read: the file holds no complete 16-bit unit"}),
      Written("OddLengthIgnoresTheLastByte", File(SourceBytes(u"一a\r\n七b\r\n") + "\x0D"), 0, {},
              "2 entries, 16 bytes of entries OK!"),
      Refused("ByteOrderMarkAlone", File("\xFF\xFE"), 1,
              {": MaxCodes= is missing (keys are case-sensitive)"}),
      Refused("Utf8", File("\xEF\xBB\xBFName=n\r\nMaxCodes=2\r\nUsedCodes=ab\r\n[Text]\r\n"), 1,
              {": 格式错误\n",
               ": note: the file does not begin with the bytes FF FE, so it is not UTF-16LE text "
               "with a byte-order mark: it begins with EF BB, the mark of UTF-8 text\n",
               ": note: for UTF-8 or UTF-16BE text, 'mbgen import "}),
      Refused("Utf8WithoutMark", File("Name=n\r\nMaxCodes=2\r\nUsedCodes=ab\r\n[Text]\r\n"), 1,
              {": 格式错误"}),
      Refused("Utf16BigEndian",
              [](const fs::path& dir) {
                std::string bytes = SourceBytes(u"一a\r\n");
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                  std::swap(bytes[i], bytes[i + 1]);
                test::WriteFile(dir / "t.txt", bytes);
                return (dir / "t.txt").string();
              },
              1,
              {": 格式错误",
               ": note: the file does not begin with the bytes FF FE, so it is not "
               "UTF-16LE text with a byte-order mark: it begins with FE FF, the mark of "
               "UTF-16BE text"}),
      Written("NoTextLine", File(NoTextLineSource()), 0, {NoTextLineWarning()},
              NoTextLineSummary()),
      Refused("GiantLfOnlyText", File(GiantLfSource()), 1,
              {InLine(1) + "the code has " + std::to_string(GiantLfCodeUnits()) +
               " units; a code holds at most 65535; nothing was written"}),
      Written("NameOf128Units", File(SourceWithName(128)), 0, {},
              "1 entry, 8 bytes of entries OK!"),
      // Refused by the description, as check refuses it, before any run.
      Refused("NameOf129Units", File(SourceWithName(129)), 1,
              {": MB has someError\n",
               ": error: the name (Name=) has 129 units; a code-table file holds at most 128\n"}),
      Written("CodeOf65535Units",
              File(SourceBytes(u"一a") + Repeat(u"b", 65534) + BytesOf(u"\r\n")), 0, {},
              "1 entry, 131076 bytes of entries OK!"),
      Refused("CodeOf65536Units",
              File(SourceBytes(u"一a") + Repeat(u"b", 65535) + BytesOf(u"\r\n")), 1,
              {InLine(1) + "the code has 65536 units; a code holds at most 65535"}),
      // A word holds at most 15 ordinary units, and CR pairs without limit.
      Written("WordOf65535Units",
              File(SourceBytes(u"一") + Repeat(u"\r一", 32767) + BytesOf(u"a\r\n")), 0, {},
              "1 entry, 131076 bytes of entries OK!"),
      Refused("WordOf65536Units",
              File(SourceBytes(u"一一") + Repeat(u"\r一", 32767) + BytesOf(u"a\r\n")), 1,
              {InLine(1) + "the word has 65536 units; a word holds at most 65535"}),
      Written("KeyErrorOnTheFirstLine", File(SourceBytes(u"中Zg\r\n一a\r\n七b\r\n")), 2,
              {AtLine(1) +
                   "error: 中Zg码表中的码元越界 addr1: the code 'Zg' begins with 'Z', which is not "
                   "a key\n",
               ": the file was written from the 0 entries before that line"},
              "0 entries, 16 bytes of entries OK!"),
      Written("KeyErrorOnTheLastLine", File(SourceBytes(u"一a\r\n七b\r\n中Zg\r\n")), 2,
              {AtLine(3) + "error: 中Zg码表中的码元越界 addr1",
               ": the file was written from the 2 entries before that line"},
              "2 entries, 16 bytes of entries OK!"),
  };
  return cases;
}

void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, EndWithAClearOutcomeAndLoseNothing) {
  const BadInput& c = GetParam();
  test::TempDir work;
  const std::string source = c.make(work.path());
  const fs::path output = work / "t.mb";
  test::WriteFile(output, test::EarlierTable());

  std::vector<std::string> prefix;
  if (c.unreadable) {
    if (::geteuid() != 0) {
      fs::permissions(source, fs::perms::none);
    } else if (::access("/usr/bin/setpriv", X_OK) == 0) {
      // Root reads every file: the run gives up root for the user nobody, who may pass
      // through the folder but not read the source.
      fs::permissions(work.path(), fs::perms::owner_all | fs::perms::others_exec);
      fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
      prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    } else {
      GTEST_SKIP() << "running as root without setpriv: cannot make a file unreadable";
    }
  }
  const test::FolderState before = test::StateOf(work);
  const test::RunResult r = test::RunMbgen({"compile", source, "-o", output.string()}, prefix);

  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& message : c.messages) {
    EXPECT_NE(r.err.find("mbgen: " + source + message), std::string::npos)
        << "wanted: " << message << "\nstandard error:\n"
        << r.err;
  }
  if (c.output == Output::Untouched) {
    EXPECT_TRUE(test::StateOf(work) == before) << "the folder changed";
    return;
  }
  EXPECT_NE(r.out.find(output.string() + ": " + c.summary), std::string::npos) << r.out;
  EXPECT_EQ(work.names(), before.names) << "a file was left behind or removed";
  const CodeTableVerification v = VerifyCodeTable(CodeTableReader::Load(output.string()));
  EXPECT_TRUE(v.sound()) << (v.problems.empty() ? "" : v.problems.front().message);
}

INSTANTIATE_TEST_SUITE_P(Sources, BadInputs, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mbgen
