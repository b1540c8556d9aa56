// The table of formats: which format a file is taken for, by its head and its path, and
// the kinds of file its first bytes tell.
#include "interop/Formats.h"

#include <gtest/gtest.h>

#include <string>

#include "interop/BinaryInput.h"

namespace mbgen {
namespace {

using namespace std::string_literals;

const std::string kSqlite = "SQLite format 3\0rest of the page"s;

TEST(Formats, TheSurestRecognitionWinsAndEqualsGoToTheFirstRow) {
  struct Case {
    std::string head;
    std::string path;
    const char* format;  // nullptr: none
  };
  const Case cases[] = {
      {"---\nname: t\n...\n", "t.dict.yaml", "rime"},
      {"anything", "t.yaml", "rime"},
      {"BEGIN_DEFINITION\nNAME = t\n", "t.txt", "ibus"},
      {"KeyCode=abc\nLength=4\n[Data]\n", "t.txt", "libime"},
      // Its bytes say more than its name: a database named .yaml is ibus-table's.
      {kSqlite, "t.yaml", "ibus"},
      // The name says more than words of the text.
      {"KeyCode=abc\n", "t.dict.yaml", "rime"},
      // Words of both texts: the row of ibus comes first.
      {"BEGIN_TABLE\nKeyCode=a\n", "t.txt", "ibus"},
      {"Name=t\nMaxCodes=4\n", "t.txt", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    const Format* format = RecogniseFormat(c.head, c.path);
    EXPECT_EQ(format == nullptr ? "none" : std::string(format->name),
              c.format == nullptr ? "none" : c.format)
        << c.head << " " << c.path;
  }
}

TEST(Formats, AreFoundByNameAndListedAsASentence) {
  for (const Format& format : Formats()) EXPECT_EQ(FindFormat(format.name), &format);
  EXPECT_EQ(FindFormat("text"), nullptr);
  EXPECT_EQ(FindFormat(""), nullptr);
  const auto name = [](const Format& format) { return std::string(format.name); };
  EXPECT_EQ(ListOfFormats(name), "rime, ibus or libime");
  // Only the rows that take the options.
  EXPECT_EQ(ListOfFormats(name, kVocabularyOptions), "rime");
  EXPECT_EQ(ListOfFormats(name, kUserDatabase), "ibus");
  EXPECT_EQ(ListOfFormats(name, kVocabularyOptions | kUserDatabase), "");
}

TEST(Formats, ReadAndWriteThroughTheirRows) {
  const Format& libime = *FindFormat("libime");
  ImportReport report;
  std::vector<std::string> read;
  const ForeignTable table =
      libime.read("t.txt", "KeyCode=ab\nLength=2\n[Data]\nab 一\n", {}, report, read);
  EXPECT_EQ(read, std::vector<std::string>{"t.txt"});
  EXPECT_EQ(table.entries.size(), 1u);
  // rime names its dictionary after the output file, and refuses one it cannot find.
  const Format& rime = *FindFormat("rime");
  TableContent content;
  content.name = u"t";
  EXPECT_FALSE(rime.refuseOutput(content, "out/t.dict.yaml"));
  const std::optional<ExportFault> fault = rime.refuseOutput(content, "out/t.txt");
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->outputToName, "");
  content.name = u"a/b";
  const std::optional<ExportFault> byName = rime.refuseOutput(content, "");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->outputToName, "DIR/NAME.dict.yaml");
  EXPECT_NE(rime.write(content, {"in.mb"}, "out/x.dict.yaml", report).text.find("name: \"x\"\n"),
            std::string::npos);
}

TEST(FileKinds, AreToldByTheFirstBytes) {
  struct Case {
    std::string head;
    FileKind kind;
  };
  const Case cases[] = {
      {"Name=t\r\n", FileKind::Text},
      {"\xFF\xFEN\0"s, FileKind::Source},
      {"\xFE\xFF\0N"s, FileKind::Utf16BigEndian},
      {"N\0a\0m\0e\0=\0t\0"s, FileKind::Utf16WithoutMark},
      {kSqlite, FileKind::SqliteDatabase},
      {"\x00\x0F\xCA\xBE...."s, FileKind::LibimeTable},
      {"\x35\x6F\xCA\xBE...."s, FileKind::LibimeUserTable},
      {"\x28\xB5\x2F\xFD...."s, FileKind::ZstdData},
      {"\x1F\x8B\x08\x00"s, FileKind::GzipData},
      {"BZh9", FileKind::Bzip2Data},
      {"BZh", FileKind::Text},
      {"9\0005\000.\0000\0rest"s, FileKind::CodeTable},
      {"\x03\0\0\0abc\0........."s, FileKind::Fcitx4Table},
      {"\x01\x02\x03\x04\x05 text", FileKind::Binary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfHead(c.head), c.kind) << testing::PrintToString(c.head);
    const std::optional<BinaryInput> binary = RecogniseBinaryInput(c.head, "f");
    EXPECT_EQ(binary.has_value(), c.kind != FileKind::Text);
    if (binary) {
      EXPECT_EQ(binary->kind, c.kind);
    }
  }
  // The remedies that our own commands give are left to the face to word.
  EXPECT_EQ(RecogniseBinaryInput(kSqlite, "f")->makeText, "");
  EXPECT_EQ(RecogniseBinaryInput("9\0005\000.\0000\0"s, "f")->makeText, "");
  EXPECT_EQ(RecogniseBinaryInput("\x1F\x8B", "")->makeText, "'gunzip FILE' uncompresses it");
}

}  // namespace
}  // namespace mbgen
