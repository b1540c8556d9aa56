// One corrupted file per check of verify: each must be reported at its byte.
#include "table/VerifyCodeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/Error.h"
#include "support/ToolFixtures.h"
#include "table/DumpSource.h"
#include "table/LookupCode.h"

namespace mbgen {
namespace {

// Writes the low byte first, as the file stores its values. The string does not grow, so both
// bytes must already exist.
void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}
// Sets a descriptor value and keeps its Sum right, so that only the value is wrong.
void PutDescriptor(std::string& bytes, std::uint32_t k, std::uint32_t field, std::uint32_t value) {
  // Fields 0 to 2 are Id, Offset and Size, and the Sum follows at 12. Descriptor 1 stands at byte
  // 28 and each takes 16 bytes, so the Offset of section 3 is at 28 + 32 + 4 = 64.
  const std::size_t at = layout::DescriptorOffset(k);
  Put32(bytes, at + 4 * field, value);
  std::uint32_t sum = 0;
  for (std::size_t f = 0; f < 3; ++f) {
    // The casts matter where char is signed: a byte such as 0xE1 would otherwise widen to a
    // negative number and fill the upper bits with ones.
    sum += static_cast<std::uint8_t>(bytes[at + 4 * f]) |
           static_cast<std::uint8_t>(bytes[at + 4 * f + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 4 * f + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 4 * f + 3])) << 24;
  }
  Put32(bytes, at + 12, sum);
}

// The worked example: keys a, b; MaxCodes 1; index at 57662; entries at 57842:
// 0: 1 a 1 一; 8: 2 a b 1 丁; 18: 1 b 1 七; 26: 2 b a 2 万 丈.
constexpr std::size_t kIndex = 57662;
constexpr std::size_t kEntries = 57842;
// The 2 is the KeyCount of the worked example, so the result holds for that file. Cell 0 of a row
// is its start in the entry section; the others are bucket starts relative to it.
constexpr std::size_t RowCell(std::uint32_t i, std::uint32_t j) {
  return kIndex + layout::RowOffsetCell(2, i, j);
}
// Cell 0 is the total of the row, not the count of bucket 0: CountCell(2, 0) holds 2, for b and ba
// together.
constexpr std::size_t CountCell(std::uint32_t i, std::uint32_t j) {
  return kIndex + layout::BucketCountCell(2, i, j);
}

// The sound files that the corruptions start from. Rule records can be broken only in a file with
// rules, and the promises about an empty entry section only in a file without entries.
enum class Base { WorkedExample, TwoRules, NoEntries };

// corrupt changes a copy of the base file in place; verify must then report a problem at exactly
// this offset whose message contains says. check only labels a failure.
struct Corruption {
  const char* check;
  Base base;
  std::function<void(std::string&)> corrupt;
  std::uint64_t offset;  // where the problem must be reported
  const char* says;      // part of its message
};

// The offset is where the broken promise shows, which need not be the changed byte. Setting the
// large layout at 496 is reported at 84, the Size of section 4, which would then have to be 57056.
// Moving bucket (1, 1) to 10 is reported at cell (1, 2), whose 8 now lies before it. A wrong unit
// inside a record is reported at the start of the record.
const std::vector<Corruption>& Corruptions() {
  // The Size of section 6 is at 28 + 5 * 16 + 8 = 116, and other descriptor offsets follow in the
  // same way. The file without entries has 3 keys and its index at 228830; the index takes 132 + 2
  // * 3 * 4 * 4 = 228 bytes, so section 7 begins at 229058.
  static const std::vector<Corruption> cases{
      {"header and description present", Base::WorkedExample, [](auto& b) { b.resize(400); }, 400,
       "header and description alone"},
      {"whole units", Base::WorkedExample, [](auto& b) { b += '\0'; }, 57880, "odd number"},
      {"signature", Base::WorkedExample, [](auto& b) { Put32(b, 4, 0x0030002F); }, 4,
       "signature value 2"},
      {"HasRules", Base::WorkedExample, [](auto& b) { Put32(b, 16, 1); }, 16, "HasRules is 1"},
      {"SectionCount", Base::WorkedExample, [](auto& b) { Put32(b, 20, 8); }, 20,
       "SectionCount is 8"},
      {"descriptor Id", Base::WorkedExample, [](auto& b) { PutDescriptor(b, 3, 0, 4); }, 60,
       "Id is 4"},
      {"descriptor Sum", Base::WorkedExample, [](auto& b) { Put32(b, 28 + 12, 502); }, 40,
       "Sum is 502"},
      {"sections back to back", Base::WorkedExample, [](auto& b) { PutDescriptor(b, 3, 1, 504); },
       64, "it follows section 2, at 502"},
      {"first section after the header", Base::WorkedExample,
       [](auto& b) { PutDescriptor(b, 1, 1, 142); }, 32, "after the header, at 140"},
      {"section size", Base::WorkedExample, [](auto& b) { PutDescriptor(b, 6, 2, 184); }, 116,
       "Size is 184, not 180"},
      {"layout flags against sections 4 and 5", Base::WorkedExample,
       [](auto& b) { Put16(b, 496, layout::kLayoutLarge); }, 84, "Size is 0, not 57056"},
      {"layout flags are one of two", Base::WorkedExample, [](auto& b) { Put16(b, 496, 0x0401); },
       496, "LayoutFlags is 0x0401"},
      {"file ends at section 7", Base::WorkedExample, [](auto& b) { b.resize(57878); }, 57878,
       "ends at byte 57878, early"},
      {"nothing after section 7", Base::WorkedExample, [](auto& b) { b += std::string(2, 'x'); },
       57880, "goes on to byte 57882"},
      {"a file without entries ends at section 7", Base::NoEntries,
       [](auto& b) { b += std::string(16, '\0'); }, 229058, "without entries ends at the Offset"},
      {"a file without entries declares 16", Base::NoEntries,
       [](auto& b) { PutDescriptor(b, 7, 2, 0); }, 132, "declares 16"},
      {"MaxCodes limit", Base::WorkedExample, [](auto& b) { Put16(b, 396, 13); }, 396,
       "MaxCodes is 13"},
      {"KeyCount limit", Base::WorkedExample, [](auto& b) { Put16(b, 398, 49); }, 398,
       "KeyCount is 49"},
      {"RuleCount limit", Base::WorkedExample, [](auto& b) { Put16(b, 500, 7); }, 500,
       "RuleCount is 7"},
      {"keys ascending", Base::WorkedExample,
       [](auto& b) {
         // The two keys change places. The break shows at the second one, where a does not come
         // after b.
         Put16(b, 400, u'b');
         Put16(b, 402, u'a');
       },
       402, "ascending"},
      {"keys are key characters", Base::WorkedExample, [](auto& b) { Put16(b, 400, u'A'); }, 400,
       "not one of the 47"},
      {"no key after KeyCount", Base::WorkedExample, [](auto& b) { Put16(b, 404, u'c'); }, 404,
       "after the 2 keys"},
      {"rule records", Base::TwoRules, [](auto& b) { Put32(b, 602 + 12, 3); }, 614,
       "rule record 2 is no rule line: element 2"},
      {"character range table", Base::WorkedExample, [](auto& b) { Put32(b, 502 + 12, 0x3001); },
       514, "at value 4"},
      {"KeyMap agrees with the keys", Base::WorkedExample,
       [](auto& b) { b[kIndex + 4 + u'c'] = 3; }, kIndex + 4 + u'c', "KeyMap gives 'c'"},
      {"MaxRowSize", Base::WorkedExample, [](auto& b) { Put32(b, kIndex, 18); }, kIndex,
       "the largest row, row 2, has 20 bytes"},
      {"row 1 begins at 0", Base::WorkedExample, [](auto& b) { Put32(b, RowCell(1, 0), 2); },
       RowCell(1, 0), "row 1 begins at 2"},
      {"rows in order", Base::WorkedExample,
       [](auto& b) {
         // Row 1 keeps its right start of 0, so the fault lies in row 2 alone: 40 is past the 38
         // bytes of the entry section.
         Put32(b, RowCell(1, 0), 0);
         Put32(b, RowCell(2, 0), 40);
       },
       RowCell(2, 0), "past the end of the entry section"},
      {"buckets in order", Base::WorkedExample, [](auto& b) { Put32(b, RowCell(1, 1), 10); },
       RowCell(1, 2), "before the bucket ahead of it"},
      {"buckets inside their row", Base::WorkedExample,
       [](auto& b) { Put32(b, RowCell(2, 2), 22); }, RowCell(2, 2), "past the end of its row"},
      {"records fill their bucket", Base::WorkedExample, [](auto& b) { Put16(b, kEntries, 2); },
       kEntries, "runs past the end of bucket (1 'a', 0)"},
      {"first key matches the row", Base::WorkedExample,
       [](auto& b) { Put16(b, kEntries + 20, u'a'); }, kEntries + 18,
       "stands in bucket (2 'b', 0); its code puts it in bucket (1 'a', 0)"},
      {"second key matches the bucket", Base::WorkedExample,
       [](auto& b) { Put16(b, kEntries + 12, u'a'); }, kEntries + 8,
       "puts it in bucket (1 'a', 1 'a')"},
      {"the first unit is a key", Base::WorkedExample,
       [](auto& b) { Put16(b, kEntries + 2, u'c'); }, kEntries, "its first unit 'c' is not a key"},
      {"second key index within KeyCount", Base::WorkedExample,
       [](auto& b) { b[kIndex + 4 + u'b'] = 3; }, kEntries + 8, "beyond KeyCount"},
      {"every entry has a word", Base::WorkedExample,
       [](auto& b) {
         // 一 is not a key, so the code a一 still belongs to bucket (a, 0), and the unchanged length
         // still fills that bucket. The missing word is what remains to be noticed.
         Put16(b, kEntries, 2);  // 2 a 一 0: the same 8 bytes, code a一, no word
         Put16(b, kEntries + 4, u'一');
         Put16(b, kEntries + 6, 0);
       },
       kEntries, "has no word"},
      {"every entry has a code", Base::WorkedExample,
       [](auto& b) {
         // With a code length of 0 the second unit becomes the word length, and 2 + 2 + 4 = 8
         // bytes still fill the bucket.
         Put16(b, kEntries, 0);  // 0 2 a 一: no code, the word a一
         Put16(b, kEntries + 2, 2);
         Put16(b, kEntries + 4, u'a');
       },
       kEntries, "has no code"},
      {"BucketCounts of a bucket", Base::WorkedExample,
       [](auto& b) { Put32(b, CountCell(1, 2), 2); }, CountCell(1, 2),
       "BucketCounts[1][2] is 2; bucket (1 'a', 2 'b') holds 1"},
      {"BucketCounts of a row", Base::WorkedExample, [](auto& b) { Put32(b, CountCell(2, 0), 1); },
       CountCell(2, 0), "row 2 holds 2 entries"},
      {"EntryCount", Base::WorkedExample, [](auto& b) { Put32(b, 24, 5); }, 24,
       "EntryCount is 5; the rows of the entry section hold 4"},
      {"an index without entries is empty", Base::NoEntries,
       [](auto& b) { Put32(b, 228830 + layout::BucketCountCell(3, 2, 1), 1); },
       228830 + layout::BucketCountCell(3, 2, 1), "BucketCounts holds 1 in a file without"},
  };
  return cases;
}

// The indexes depend on the order of AllSourceFixtures: 0 must stay the worked example, 1 the
// source with two rules and 3 the one without entries, or the offsets in Corruptions no longer
// fit.
std::string BaseFile(Base base) {
  const std::vector<test::SourceFixture> all = test::AllSourceFixtures();
  switch (base) {
    case Base::WorkedExample:
      return test::CompileToBytes(all[0].source, false);
    case Base::TwoRules:
      return test::CompileToBytes(all[1].source, false);
    case Base::NoEntries:
      return test::CompileToBytes(all[3].source, false);
  }
  return {};
}

TEST(VerifyCodeTable, ReportsEachBrokenPromiseAtItsByte) {
  // The unchanged files must be sound first; otherwise a problem they already have could pass for
  // the one that a corruption causes.
  for (const Base base : {Base::WorkedExample, Base::TwoRules, Base::NoEntries}) {
    ASSERT_TRUE(VerifyCodeTable(CodeTableReader::FromBytes(BaseFile(base))).sound());
  }
  for (const Corruption& c : Corruptions()) {
    std::string bytes = BaseFile(c.base);
    c.corrupt(bytes);
    const CodeTableVerification check = VerifyCodeTable(CodeTableReader::FromBytes(bytes));
    std::string listed;
    bool found = false;
    for (const CodeTableProblem& p : check.problems) {
      listed += "\n  " + std::to_string(p.offset) + ": " + p.message;
      // Offset and text must match in the same problem. Further problems are allowed, because one
      // wrong value can break several promises.
      found = found || (p.offset == c.offset && p.message.find(c.says) != std::string::npos);
    }
    EXPECT_TRUE(found) << c.check << ": expected at " << c.offset << " '" << c.says
                       << "'; found:" << listed;
  }
}

TEST(VerifyCodeTable, ListsAtMostAHundredProblemsAndCountsTheRest) {
  // Every record of a large file in the wrong row: one problem each.
  const std::u16string source = test::RandomSource(5, 3000, u"abcdefghijklmnopqrstuvwxyz");
  std::string bytes = test::CompileToBytes(source, false);
  const CodeTableReader table = CodeTableReader::FromBytes(bytes);
  const std::uint64_t index = table.sectionOffset(layout::kIndexSection);
  // The KeyMap starts 4 bytes into the index, after MaxRowSize. Each letter from a to y takes the
  // number of the next one, so a becomes 2 and its records seem to belong to row 2. z keeps 26,
  // because 27 would lie beyond KeyCount and be another kind of problem.
  for (std::size_t c = 'a'; c < 'z'; ++c) bytes[index + 4 + c] = static_cast<char>(c - 'a' + 2);
  const CodeTableVerification check = VerifyCodeTable(CodeTableReader::FromBytes(bytes));
  EXPECT_EQ(check.problems.size(), CodeTableVerification::kMaxListed);
  EXPECT_GT(check.unlisted, 1000u);

  // A wrong EntryCount as well: it is found after every record, yet stands in the header,
  // so it leads the list.
  const std::uint32_t entryCount = table.head()->EntryCount;
  Put32(bytes, layout::kEntryCountOffset, entryCount + 1);
  const CodeTableVerification both = VerifyCodeTable(CodeTableReader::FromBytes(bytes));
  ASSERT_EQ(both.problems.size(), CodeTableVerification::kMaxListed);
  // The list was already full, so the new problem pushes one out of it and the number of unlisted
  // ones grows by one.
  EXPECT_EQ(both.unlisted, check.unlisted + 1);
  EXPECT_EQ(both.problems[0].offset, layout::kEntryCountOffset);
  EXPECT_EQ(both.problems[0].message, "EntryCount is " + std::to_string(entryCount + 1) +
                                          "; the rows of the entry section hold " +
                                          std::to_string(entryCount) + " records");
  EXPECT_TRUE(std::is_sorted(
      both.problems.begin(), both.problems.end(),
      [](const CodeTableProblem& a, const CodeTableProblem& b) { return a.offset < b.offset; }));
  // The rest are the problems nearest the start of the file, as the list without it had.
  for (std::size_t p = 1; p < both.problems.size(); ++p) {
    EXPECT_EQ(both.problems[p].offset, check.problems[p - 1].offset) << p;
    EXPECT_EQ(both.problems[p].message, check.problems[p - 1].message) << p;
  }
}

TEST(VerifyCodeTable, NeverReadsPastTheEndOfACutFile) {
  // Every length of the worked example's file, and garbage in every unit of its index:
  // verify reports and never reads out of bounds (the sanitizer build watches).
  const std::string whole = test::CompileToBytes(test::WorkedExample(), false);
  for (std::size_t size = 0; size <= whole.size(); size += (size < 600 || size > 57600) ? 1 : 997) {
    const CodeTableVerification check =
        VerifyCodeTable(CodeTableReader::FromBytes(whole.substr(0, size)));
    EXPECT_EQ(check.sound(), size == whole.size()) << size;
  }
  // One unit at a time, each in a new copy. In the KeyMap a unit covers two cells of one byte;
  // elsewhere it is half of a 4-byte value, and damage to either half has to be noticed.
  for (std::size_t at = kIndex; at < kEntries; at += 2) {
    std::string bytes = whole;
    Put16(bytes, at, 0xFFFF);
    EXPECT_FALSE(VerifyCodeTable(CodeTableReader::FromBytes(bytes)).sound()) << at;
  }
}

}  // namespace
}  // namespace mbgen

namespace mbgen {
namespace {

TEST(VerifyCodeTable, RandomDamageIsReportedOrHarmless) {
  // Random units of the index and the entries overwritten: verify either reports the file
  // or finds it sound, and then the tools read it without going astray.
  const std::string whole =
      test::CompileToBytes(test::RandomSource(8, 60, u"abcdefghijklmnopqrstuvwxyz", 2), false);
  const std::size_t index = CodeTableReader::FromBytes(whole).sectionOffset(layout::kIndexSection);
  // The seed is fixed, so each run makes the same damage and a failing round can be repeated.
  std::mt19937 random(11);
  std::size_t sound = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = whole;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
      // An even distance from the start of the index, so a whole unit is replaced and the sections
      // before the index stay intact.
      const std::size_t at = index + 2 * (random() % ((bytes.size() - index) / 2));
      // About one value in four is drawn from all 16 bits. The others stay below 128, the range
      // that the KeyMap covers, which gives the file a better chance of staying sound.
      const std::uint16_t value = random() % 4 == 0 ? static_cast<std::uint16_t>(random())
                                                    : static_cast<std::uint16_t>(random() % 128);
      Put16(bytes, at, value);
    }
    // About one round in eight also loses 0 to 7 units from its end.
    if (random() % 8 == 0) bytes.resize(bytes.size() - 2 * (random() % 8));
    const CodeTableReader table = CodeTableReader::FromBytes(bytes);
    if (!VerifyCodeTable(table).sound()) continue;
    ++sound;
    // The lookups stand outside the try block: on a file found sound, an exception from them fails
    // the test.
    for (const char16_t* code : {u"a", u"ab", u"~", u"~~", u"z~"}) {
      LookupCode(table, code, false);
      LookupCode(table, code, true);
    }
    try {
      DumpSource(table);
    } catch (const Error&) {
      // a word that no source line gives, say: refused, not misread
    }
  }
  // Without a single sound round the lookups and the dump would never have run, and the test would
  // say nothing about them.
  EXPECT_GT(sound, 0u);  // changed words and codes that stay in their buckets
}

}  // namespace
}  // namespace mbgen
