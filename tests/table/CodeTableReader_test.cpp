// The reader behind verify, dump and lookup, on the worked example and on every shape of
// file the compiler writes.
#include "table/CodeTableReader.h"

#include <gtest/gtest.h>

#include <variant>

#include "base/Error.h"
#include "base/Utf16.h"
#include "format/RuleLineFromRecord.h"
#include "source/ParseRules.h"
#include "support/ToolFixtures.h"
#include "table/DumpSource.h"
#include "table/LookupCode.h"
#include "table/VerifyCodeTable.h"

namespace mbgen {
namespace {

using test::CompileToBytes;
using test::WorkedExample;

// Makes owned strings of the words in the order of the entries, so lookup results compare directly
// with lists in file order.
std::vector<std::u16string> Words(const std::vector<CodeTableEntry>& entries) {
  std::vector<std::u16string> words;
  for (const CodeTableEntry& e : entries) words.emplace_back(e.word);
  return words;
}

TEST(CodeTableReader, ReadsTheWorkedExampleWhereTheLayoutPutsIt) {
  const std::string bytes = CompileToBytes(WorkedExample(), false);
  ASSERT_EQ(bytes.size(), 57880u);
  const CodeTableReader table = CodeTableReader::FromBytes(bytes);
  ASSERT_TRUE(table.head());
  const CodeTableHead& h = *table.head();
  EXPECT_EQ(h.EntryCount, 4u);
  // Each row holds Id, Offset, Size and their Sum, for example 3 + 502 + 104 = 609. Element 0 is
  // all zeros, so a section's number is also its index. Sections 2 and 4 are empty here and share
  // their Offset with the section after them.
  const std::array<layout::SectionDescriptor, 8> sections{{{0, 0, 0, 0},
                                                           {1, 140, 362, 503},
                                                           {2, 502, 0, 504},
                                                           {3, 502, 104, 609},
                                                           {4, 606, 0, 610},
                                                           {5, 606, 57056, 57667},
                                                           {6, 57662, 180, 57848},
                                                           {7, 57842, 38, 57887}}};
  EXPECT_EQ(h.Sections, sections);
  EXPECT_EQ(h.name(), u"例");
  EXPECT_EQ(h.Keys[1], u'a');
  EXPECT_EQ(h.Keys[2], u'b');
  EXPECT_TRUE(h.smallLayout());
  // Row 2 is the largest: 8 bytes for b=七 and 12 for ba=万丈, against 18 in row 1.
  EXPECT_EQ(table.maxRowSize(), 20u);
  EXPECT_EQ(table.keyMap()[u'a'], 1);
  EXPECT_EQ(table.keyMap()[u'b'], 2);
  // Cell 0 is the start of the row in the entry section; the other cells count from that start.
  // Bucket (2, 1) therefore begins at 18 + 8 = 26, and bucket (2, 2), at 20, begins where the row
  // ends and is empty.
  const std::uint32_t rowOffsets[2][3] = {{0, 8, 8}, {18, 8, 20}};
  // Cell 0 counts the whole row, so bucket 0 has no count of its own: in row 1 it holds 2 - 0 - 1
  // = 1 record.
  const std::uint32_t bucketCounts[2][3] = {{2, 0, 1}, {2, 1, 0}};
  for (std::uint32_t i = 1; i <= 2; ++i) {
    for (std::uint32_t j = 0; j <= 2; ++j) {
      EXPECT_EQ(table.rowOffset(i, j), rowOffsets[i - 1][j]) << i << "," << j;
      EXPECT_EQ(table.bucketCount(i, j), bucketCounts[i - 1][j]) << i << "," << j;
    }
  }
  EXPECT_EQ(Words(table.bucket(1, 2)), std::vector<std::u16string>{u"丁"});
  EXPECT_TRUE(table.bucket(1, 1).empty());
  // Offsets are relative to the entry section. A record is two length units plus its code and
  // word, at 2 bytes a unit, so ab=丁 at 8 takes 10 bytes and the next record stands at 18.
  std::vector<std::pair<std::uint64_t, std::u16string>> records;
  table.forEachEntry([&](const CodeTableEntry& e) {
    records.emplace_back(e.offset - 57842, std::u16string(e.code) + u"=" + std::u16string(e.word));
    return true;
  });
  EXPECT_EQ(records, (std::vector<std::pair<std::uint64_t, std::u16string>>{
                         {0, u"a=一"}, {8, u"ab=丁"}, {18, u"b=七"}, {26, u"ba=万丈"}}));
  // Slots are numbered from 1 and take one unit each here, so slot 593 stands at 606 + 2 * 592 =
  // 1790. A slot without a code comes back as its raw zero unit, not as an empty string.
  EXPECT_EQ(table.formationRecord(593), u"a");  // 一, at byte 1790
  EXPECT_EQ(table.formationRecord(596), u"b");  // 七
  EXPECT_EQ(table.formationRecord(595), std::u16string(1, u'\0'));
}

// A file cut inside section 5 still gives a reader; the bounds are checked when a value is asked
// for. The direct reads throw, while holds, entryAt and head answer that nothing is there.
TEST(CodeTableReader, ReadsNothingOutsideTheFile) {
  const std::string bytes = CompileToBytes(WorkedExample(), false);
  const CodeTableReader table = CodeTableReader::FromBytes(bytes.substr(0, 57001));
  EXPECT_EQ(table.byteSize(), 57001u);
  EXPECT_FALSE(table.holds(57000, 2));  // the odd byte is no unit
  EXPECT_THROW(table.u16(57000), Error);
  // Adding the width of 4 to this offset wraps round to 2, so a check written as offset + 4 <=
  // size would let it through.
  EXPECT_THROW(table.u32(0xFFFFFFFFFFFFFFFEull), Error);
  EXPECT_THROW(table.maxRowSize(), Error);  // the index lies past the end
  EXPECT_FALSE(
      table.entryAt(56998, 0xFFFFFFFFFFFFFFFFull));  // its word length would be the odd byte
  // The header and the description take 502 bytes together; with one byte less there is no head.
  EXPECT_FALSE(CodeTableReader::FromBytes(bytes.substr(0, 501)).head());
}

struct LookupCase {
  std::u16string code;
  bool prefix;
  std::vector<std::u16string> words;
};

TEST(LookupCode, FindsTheWorkedExampleThroughTheIndex) {
  const std::string bytes = CompileToBytes(WorkedExample(), false);
  const CodeTableReader table = CodeTableReader::FromBytes(bytes);
  // The first unit of a code selects a row and the second a bucket: ab leads to bucket (1, 2),
  // while the prefix a covers the whole of row 1. Without prefix the lengths must agree, so z
  // finds the codes of one unit and leaves out ab and ba.
  const std::vector<LookupCase> cases{
      {u"a", false, {u"一"}},
      {u"a", true, {u"一", u"丁"}},
      {u"ab", false, {u"丁"}},
      {u"b", false, {u"七"}},
      {u"b", true, {u"七", u"万丈"}},
      {u"ba", false, {u"万丈"}},
      {u"ba", true, {u"万丈"}},
      {u"aa", true, {}},
      {u"abc", true, {}},
      {u"c", true, {}},    // not a key
      {u"aB", false, {}},  // bucket (a, 0), no such code
      // The wildcard z matches any unit.
      {u"z", false, {u"一", u"七"}},
      {u"z", true, {u"一", u"丁", u"七", u"万丈"}},
      {u"zb", false, {u"丁"}},
      {u"az", false, {u"丁"}},
      {u"zz", false, {u"丁", u"万丈"}},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(Words(LookupCode(table, c.code, c.prefix)), c.words)
        << Utf8FromUtf16(c.code) << (c.prefix ? " --prefix" : "");
  }
  // The formation code is stored apart from the entry, so 丁 gives a though its entry has the code
  // ab. A character with a slot but no code gives an empty string, and one outside the ranges
  // gives no value.
  EXPECT_EQ(StoredFormationCode(table, u'丁'), u"a");
  EXPECT_EQ(StoredFormationCode(table, u'万'), u"");  // only in a word of two
  EXPECT_EQ(StoredFormationCode(table, u'x'), std::nullopt);
}

// B and 国 are not keys, so aB and a国 share bucket (a, 0) with the plain code a. The lookup has to
// compare whole codes there, since the bucket does not tell them apart.
TEST(LookupCode, FindsCodesWhoseSecondUnitIsNoKeyInBucketZero) {
  const std::u16string source =
      test::SourceText({u"Name=例", u"MaxCodes=4", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0",
                        u"[Text]", u"上aB", u"下a国", u"中a", u"天ab"});
  const CodeTableReader table = CodeTableReader::FromBytes(CompileToBytes(source, true));
  EXPECT_EQ(Words(LookupCode(table, u"aB", false)), std::vector<std::u16string>{u"上"});
  EXPECT_EQ(Words(LookupCode(table, u"a国", false)), std::vector<std::u16string>{u"下"});
  // Bucket 0 comes before bucket (a, b), and inside it the records keep the order of the source,
  // because this file is compiled as sorted.
  EXPECT_EQ(Words(LookupCode(table, u"a", true)),
            (std::vector<std::u16string>{u"上", u"下", u"中", u"天"}));
}

TEST(RuleLineFromRecord, GivesTheLineThatEncodesToTheRecord) {
  for (std::u16string line : {u"ce2=p11+p12+p21+p22", u"ca4=p11+p21+p31+n11", u"ce2=p11",
                              u"ca0=n88", u"ca8=p11+p21+p31+p41+p51+p61+p71+n11"}) {
    std::array<RuleRecord, layout::kMaxRuleCount> table{};
    // A false result means that the line was accepted; its record is then the first of the table.
    ASSERT_FALSE(ParseRules({line}, table)) << Utf8FromUtf16(line);
    const auto rebuilt = RuleLineFromRecord(table[0]);
    ASSERT_TRUE(std::holds_alternative<std::u16string>(rebuilt)) << Utf8FromUtf16(line);
    EXPECT_EQ(std::get<std::u16string>(rebuilt), line);
  }
}

// Word 0 packs the letter flag in its low byte, the rule digit in the next and the element count
// in the upper half: 0x00020200 is flag 0, digit 2, two elements. Each element takes two words,
// letter and digits, so words 3 and 4 belong to the second.
TEST(RuleLineFromRecord, NamesTheFirstWordThatNoLineGives) {
  struct Case {
    RuleRecord record;
    std::uint32_t word;
  };
  const std::vector<Case> cases{
      {RuleRecord{}, 0},                                          // no element
      {RuleRecord{0x00090200}, 0},                                // nine elements
      {RuleRecord{0x00010900, 0, 0x00010001}, 0},                 // rule digit 9
      {RuleRecord{0x00010202, 0, 0x00010001}, 0},                 // letter flag 2
      {RuleRecord{0x00020200, 0, 0x00010001, 2}, 3},              // element letter 2
      {RuleRecord{0x00020200, 0, 0x00010001, 1, 0x00090001}, 4},  // digit 9
  };
  for (const Case& c : cases) {
    const auto rebuilt = RuleLineFromRecord(c.record);
    ASSERT_TRUE(std::holds_alternative<RuleRecordFault>(rebuilt)) << c.word;
    EXPECT_EQ(std::get<RuleRecordFault>(rebuilt).word, c.word);
  }
}

// Every file the compiler writes verifies, and its dump compiles (sorted) back into it.
TEST(CompiledFiles, VerifyAndDumpBackIntoTheSameBytes) {
  for (const test::SourceFixture& fixture : test::AllSourceFixtures()) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(fixture.name + (sorted ? ", sorted" : ", unsorted"));
      const std::string bytes = CompileToBytes(fixture.source, sorted);
      const CodeTableReader table = CodeTableReader::FromBytes(bytes);
      const CodeTableVerification check = VerifyCodeTable(table);
      for (const CodeTableProblem& p : check.problems)
        ADD_FAILURE() << p.offset << ": " << p.message;
      // Stops the test at an unsound file, since head() is dereferenced below.
      ASSERT_TRUE(check.sound());

      const DumpedSource dumped = DumpSource(table);
      EXPECT_EQ(dumped.smallLayout, table.head()->smallLayout());
      EXPECT_TRUE(dumped.warnings.empty()) << dumped.warnings.front();
      // The second compile runs as sorted even if the first did not: the dump lists the records in
      // file order, and only a sorted source keeps that order within a bucket.
      EXPECT_TRUE(CompileToBytes(dumped.units, true) == bytes);
    }
  }
}

TEST(CompiledFiles, FileOrderIsRowByRowAndBucketByBucket) {
  // The dump writes entries in file order; the index must describe that order, so that
  // walking the buckets meets every record once, in the same order.
  const std::u16string source = test::RandomSource(7, 1500);
  const CodeTableReader table = CodeTableReader::FromBytes(CompileToBytes(source, false));
  std::vector<std::uint64_t> inFileOrder, byIndex;
  table.forEachEntry([&](const CodeTableEntry& e) {
    inFileOrder.push_back(e.offset);
    return true;
  });
  // Rows start at 1 because the first unit of a code must be a key. Buckets start at 0, which
  // takes the codes whose second unit is absent or no key.
  for (std::uint32_t i = 1; i <= table.keyCount(); ++i) {
    for (std::uint32_t j = 0; j <= table.keyCount(); ++j) {
      for (const CodeTableEntry& e : table.bucket(i, j)) byIndex.push_back(e.offset);
    }
  }
  EXPECT_EQ(inFileOrder, byIndex);
  // Two equal lists could still both miss records, so the length is also held against the header.
  EXPECT_EQ(inFileOrder.size(), table.head()->EntryCount);
}

TEST(DumpSource, WritesTheDescriptionAndOneLinePerEntry) {
  const CodeTableReader table = CodeTableReader::FromBytes(CompileToBytes(WorkedExample(), false));
  EXPECT_EQ(DumpSource(table).units,
            test::SourceText({u"Name=例", u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z",
                              u"NumRules=0", u"[Text]", u"一a a", u"丁ab a", u"七b b", u"万丈ba"}));
}

TEST(DumpSource, SaysWhenTheSourceGetsTheOtherLayout) {
  // Empty lines, which the scanner drops, make the source large; its dump is small.
  std::u16string source = WorkedExample();
  while (source.size() < 85584) source += u"\r\n";
  const CodeTableReader table = CodeTableReader::FromBytes(CompileToBytes(source, true));
  ASSERT_FALSE(table.head()->smallLayout());
  // The layout follows the size of the source, so compiling this short dump would not give the
  // same file back. The dump has to warn of that.
  const DumpedSource dumped = DumpSource(table);
  EXPECT_TRUE(dumped.smallLayout);
  ASSERT_EQ(dumped.warnings.size(), 1u);
  EXPECT_NE(dumped.warnings[0].find("small layout"), std::string::npos) << dumped.warnings[0];
}

}  // namespace
}  // namespace mbgen
