// What the command line says about the common mistakes in a source: the message of the
// verdict as it stands, then in words what is wrong and where. Each case compares the
// whole of standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

namespace mbgen {
namespace {

using test::SourceText;
using namespace std::string_literals;

// One row of the table in Cases(): a source, the commands to run on it, and the status and
// standard error expected from each of them. A new situation needs just a new row, since the test
// body holds nothing specific to a case.
struct MessageCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // ASCII letters, digits and underscores, or googletest refuses the suite.
  const char* name;
  // Raw file content, not text: some rows hold zero bytes, so a literal with zeros needs an
  // explicit length or the s suffix, or the string would end at the first zero.
  std::string bytes;                  // the source
  std::vector<std::string> commands;  // each gives the same status and standard error
  // In the rows below, 0 goes with right sources and with mere warnings, 1 with a refused source,
  // 2 with a table written only from the entries before a bad one, and 3 with a file that cannot
  // be read.
  int status;
  // Every "@" is replaced, also those inside suggested commands, so the expected text cannot
  // contain a literal "@".
  std::string err;  // "@" stands for the source's path
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageCase. Without it a failure would print the struct as a dump of its bytes.
void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

// The example's description with one line changed.
std::string With(std::u16string_view from, std::u16string_view to,
                 std::initializer_list<std::u16string_view> entries = {u"一a", u"七b"}) {
  std::vector<std::u16string> lines = {u"Name=例",    u"MaxCodes=2", u"UsedCodes=ab",
                                       u"WildChar=z", u"NumRules=0", u"[Text]"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  std::u16string text(1, u'\xFEFF');
  for (std::u16string& line : lines) {
    if (line == from) line = to;
    text += line + u"\r\n";
  }
  return test::BytesOf(text);
}

// Replaces each occurrence of a non-empty string; an empty one would match at every position and
// the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Steps over the inserted text, so a path that itself contains "@" is not replaced again
    // without end.
    at += to.size();
  }
  return text;
}

// A description padded with comment lines so that no "[Text]" line begins before unit 400.
std::string WithoutTextLine() {
  std::vector<std::u16string> lines = {u"Name=例", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                       u"NumRules=0"};
  // Sized so that the last padding line begins just before unit 400. The mark and the five header
  // lines take 59 units; each padding line takes 48 with its CR LF, so the eighth begins at unit
  // 395 and the next line at 59 + 8 * 48 = 443.
  for (int i = 0; i < 8; ++i) lines.push_back(u"; " + std::u16string(44, u'-'));
  lines.insert(lines.end(), {u"一a", u"七b"});
  std::u16string text(1, u'\xFEFF');
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return test::BytesOf(text);
}

const std::vector<MessageCase>& Cases() {
  // Built on the first call, so the table is ready whenever googletest asks for the parameters,
  // whatever the order of static initialization.
  static const std::vector<MessageCase> cases = {
      {"LineFeedsAlone",
       [] {
         std::u16string text =
             u"\xFEFFName=例\nMaxCodes=2\nUsedCodes=ab\nWildChar=z\nNumRules=0\n"
             u"[Text]\n一a\n";
         return test::BytesOf(text);
       }(),
       {"check", "compile"},
       1,
       "mbgen: @: MaxCodes=: '' is not a valid integer value\n"
       "mbgen: @: error: the key set (UsedCodes=) is empty or missing\n"
       "mbgen: @:1: note: the description holds a line feed (LF) that ends no line: lines end "
       "with CR LF, so what follows it runs on in the same line, as in a source saved with LF "
       "line ends; 'mbgen import @ -o @' writes it with CR LF\n"},
      {"KeyInAnotherCase",
       With(u"MaxCodes=2", u"maxcodes=2"),
       {"check", "compile"},
       1,
       "mbgen: @: MaxCodes= is missing (keys are case-sensitive)\n"
       "mbgen: @:2: note: MaxCodes= is missing (keys are case-sensitive): this line reads "
       "'maxcodes=2'\n"},
      {"KeyMissing",
       With(u"NumRules=0", u"; no rules"),
       {"check", "compile"},
       1,
       "mbgen: @: MB has someError\n"
       "mbgen: @: error: NumRules= is missing or its first character is not the number of rule "
       "lines\n"
       "mbgen: @: note: NumRules= is missing (keys are case-sensitive)\n"},
      {"ValueThatBeginsWithCa",
       With(u"Name=例", u"Name=cangjie5"),
       {"check", "compile"},
       1,
       "mbgen: @: MB has someError\n"
       "mbgen: @: error: NumRules= is missing or its first character is not the number of rule "
       "lines\n"
       "mbgen: @:1: note: Name=cangjie5 was read as a rule line because its value begins with "
       "'ca', so it sets no Name= value\n"},
      // What a run would fail on is refused by check as well.
      {"EmptyWildcard",
       With(u"WildChar=z", u"WildChar="),
       {"check", "compile"},
       1,
       "mbgen: @: MB has someError\n"
       "mbgen: @: error: the wildcard key (WildChar=) is empty; a code-table file needs one\n"},
      {"NameOf129Units",
       With(u"Name=例", u"Name=" + std::u16string(129, u'名')),
       {"check", "compile"},
       1,
       "mbgen: @: MB has someError\n"
       "mbgen: @: error: the name (Name=) has 129 units; a code-table file holds at most 128\n"},
      {"NoTextLineBeforeUnit400",
       WithoutTextLine(),
       {"check", "compile"},
       0,
       "mbgen: @:14: warning: no [Text] line begins before unit 400: the entries are read from "
       "this line on (unit 443, the first line that begins at unit 400 or later)\n"},
      {"KeyError",
       With(u"一a", u"一a", {u"一a", u"中Zg", u"七b"}),
       {"compile"},
       2,
       "mbgen: @:8: error: 中Zg码表中的码元越界 addr1: the code 'Zg' begins with 'Z', which is "
       "not a key\n"
       "mbgen: @: the file was written from the 1 entry before that line\n"},
      {"LinesDroppedOrCutAndTheLastOneUnended",
       [] {
         std::string bytes =
             With(u"", u"", {u" a", u"一 b", u"一a", u"中国中国中国中国中国中国中国中国ab"});
         return bytes + test::BytesOf(u"七ba");
       }(),
       {"compile"},
       0,
       "mbgen: @: warning: 2 lines dropped (no word, no code, or a space before the code) and 1 "
       "line filed with a word or code cut at 15 units; 'mbgen check --lines @' names them\n"
       "mbgen: @:11: warning: the last line does not end with CR LF: its last unit, 'a', is "
       "never read\n"},
      {"NoEntries",
       With(u"", u"", {}),
       {"compile"},
       0,
       "mbgen: @: warning: the table holds no entries\n"},
      // Not a source: the notes end with the command that makes one.
      {"Utf8Text",
       "\xEF\xBB\xBF" + Utf8FromUtf16(u"Name=例\r\n"),
       {"check", "compile"},
       1,
       "mbgen: @: 格式错误\n"
       "mbgen: @: note: the file does not begin with the bytes FF FE, so it is not UTF-16LE text "
       "with a byte-order mark: it begins with EF BB, the mark of UTF-8 text\n"
       "mbgen: @: note: for UTF-8 or UTF-16BE text, 'mbgen import @ -o SOURCE.txt' writes it as "
       "a source\n"},
      // A file of another kind is named for what it is, with the command that takes it.
      {"CompiledTable",
       std::string("9\0"
                   "5\0"
                   ".\0"
                   "0\0"
                   "\1\0\0\0\2\0\0\0",
                   16) +
           std::string(200, '\0'),
       {"check", "compile"},
       1,
       "mbgen: @: 格式错误\n"
       "mbgen: @: note: the file does not begin with the bytes FF FE, so it is not UTF-16LE text "
       "with a byte-order mark\n"
       "mbgen: @: note: it is a compiled code table, not a source: 'mbgen dump @ -o SOURCE.txt' "
       "writes its source\n"},
      {"Picture",
       "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s,
       {"check", "compile"},
       1,
       "mbgen: @: 格式错误\n"
       "mbgen: @: note: the file does not begin with the bytes FF FE, so it is not UTF-16LE text "
       "with a byte-order mark\n"
       "mbgen: @: note: it is no text at all: it looks like binary data\n"},
      {"GbkText",
       "Name=\xB2\xE2\xCA\xD4\nMaxCodes=4\nUsedCodes=abc\nWildChar=z\nNumRules=0\n[Text]\n"
       "\xD6\xD0"
       "a\n",
       {"check", "compile"},
       1,
       "mbgen: @: 格式错误\n"
       "mbgen: @: note: the file does not begin with the bytes FF FE, so it is not UTF-16LE text "
       "with a byte-order mark\n"
       "mbgen: @: note: its bytes are no UTF-8 but read as GBK: 'mbgen import --encoding GBK @ -o "
       "SOURCE.txt' writes it as a source\n"},
      {"NoCompleteUnit",
       "\xFF",
       {"check", "compile"},
       3,
       "mbgen: @: error: cannot read: the file holds no complete 16-bit unit; a source is "
       "UTF-16LE text "
       "that begins with the bytes FF FE (mbgen import writes one from UTF-8 text)\n"},
      // A source that is right gets nothing on standard error.
      {"Right", With(u"", u""), {"check", "compile"}, 0, ""},
  };
  return cases;
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, SayWhatTheSourceGetsWrongAfterTheMessageAsItStands) {
  const MessageCase& c = GetParam();
  test::TempDir work;
  const std::string source = (work / "t.txt").string();
  test::WriteFile(source, c.bytes);
  for (const std::string& command : c.commands) {
    // The commands run in turn on the same file, so a row with both expects check and compile to
    // agree to the letter.
    const test::RunResult r = test::RunMbgen({command, "-q", source});
    // EXPECT rather than ASSERT, so a mismatch in one command still lets the next one run.
    EXPECT_EQ(r.status, c.status) << command << "\n" << r.err;
    // Compares for equality, so an extra line fails as well; the row Right relies on this with its
    // empty text.
    EXPECT_EQ(r.err, Replace(c.err, "@", source)) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, Messages, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mbgen
