// A source's content read on several threads is the one read on one: every entry with its
// line, the stems, the formation codes, the first bad line of the file. Every share of the
// text is worth a thread here, so small sources are cut too. Built to run under the thread
// sanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Jobs.h"
#include "base/SourceUnits.h"
#include "interop/Formats.h"
#include "interop/SourceFromForeignTable.h"
#include "source/LineStarts.h"
#include "support/Fixtures.h"
#include "support/ThreadFixtures.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

using test::Lines;
using test::WithEntries;

constexpr std::size_t kThreadCounts[] = {2, 3, 8};

Jobs OnThreads(std::size_t threads) {
  Jobs jobs;
  jobs.threads = threads;
  jobs.minUnits = 1;
  return jobs;
}

// The content, or the error it stops at (its line, and what it says).
struct Read {
  std::optional<TableContent> content;
  std::string error;
  std::size_t errorLine = 0;
};

Read ReadOn(std::u16string_view source, std::size_t threads, EntriesKept kept) {
  Read read;
  try {
    read.content = ContentFromSource(source, "t.txt", kept, OnThreads(threads));
  } catch (const LineError& e) {
    read.error = e.what();
    read.errorLine = e.line();
  } catch (const Error& e) {
    read.error = e.what();
  }
  return read;
}

void ExpectSame(const Read& one, const Read& many, const std::string& what) {
  EXPECT_EQ(one.error, many.error) << what;
  EXPECT_EQ(one.errorLine, many.errorLine) << what;
  ASSERT_EQ(one.content.has_value(), many.content.has_value()) << what;
  if (!one.content) return;
  const TableContent& a = *one.content;
  const TableContent& b = *many.content;
  EXPECT_EQ(a.name, b.name) << what;
  EXPECT_EQ(a.keys, b.keys) << what;
  EXPECT_EQ(a.ruleLines, b.ruleLines) << what;
  ASSERT_EQ(a.entries.size(), b.entries.size()) << what;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const ContentEntry x = a.entries[i];
    const ContentEntry y = b.entries[i];
    if (x.word != y.word || x.code != y.code || x.line != y.line) {
      ADD_FAILURE() << what << ": entry " << i << " differs (line " << x.line << " against "
                    << y.line << ")";
      return;
    }
  }
  EXPECT_EQ(a.stems, b.stems) << what;
  EXPECT_EQ(a.formationCodes, b.formationCodes) << what;
}

void ExpectSameOnEveryCount(std::u16string_view source, const std::string& what) {
  for (const EntriesKept kept : {EntriesKept::All, EntriesKept::SingleCharacters}) {
    const Read one = ReadOn(source, 1, kept);
    for (const std::size_t threads : kThreadCounts) {
      ExpectSame(one, ReadOn(source, threads, kept),
                 what + " on " + std::to_string(threads) + " threads" +
                     (kept == EntriesKept::All ? "" : ", single characters"));
    }
  }
}

// 不's lines stand in every piece: its stem comes from an early line and its formation
// code from the lines of all of them (a line without a second code writes its code), a
// later shorter code leaving the tail of an earlier longer one; 中's stem is given in the first
// piece and given again in the last.
std::u16string CharacterAcrossPieces() {
  return WithEntries(u"不ab bcc\r\n中a ccb\r\n" + Lines(u"一a\r\n丁ab\r\n", 400) + u"不abcb\r\n" +
                     Lines(u"七ba\r\n", 400) + u"不c\r\n" + Lines(u"万c\r\n", 400) +
                     u"中b bba\r\n");
}

TEST(ContentThreads, PiecesCutAcrossACharactersLines) {
  const std::u16string source = CharacterAcrossPieces();
  // The fixture is cut where it means to be: the lines of 不 and 中 in different pieces.
  const std::size_t textStart = source.find(u"不ab");
  const std::vector<std::size_t> bounds = SplitAtLineStarts(source, textStart, 8);
  ASSERT_GE(bounds.size(), 5u);
  ASSERT_LT(bounds[1], source.find(u"不abcb"));
  ASSERT_GT(bounds[bounds.size() - 2], source.find(u"不c"));

  const Read one = ReadOn(source, 1, EntriesKept::All);
  ASSERT_TRUE(one.content) << one.error;
  const TableContent& content = *one.content;
  EXPECT_EQ(content.stems.at(u'不'), u"bcc");
  EXPECT_EQ(content.stems.at(u'中'), u"bba");
  // bcc, then abcb, then c: cbcb.
  EXPECT_EQ(content.formationCodes.at(u'不'), u"cbcb");
  EXPECT_EQ(content.formationCodes.at(u'中'), u"bba");
  EXPECT_EQ(content.entries.back().line, 6u + 1605);  // six lines of description
  ExpectSameOnEveryCount(source, "a character across pieces");
}

TEST(ContentThreads, TheFirstBadLineOfTheFileIsReported) {
  // A key error in the last piece and a line too long for a table in an earlier one: the
  // earlier is reported, with its line counted from the start of the file.
  const std::u16string early = u"丁" + std::u16string(70000, u'a') + u"\r\n";
  const std::u16string source =
      WithEntries(Lines(u"一a\r\n", 1000) + early + Lines(u"七b\r\n", 1000) + u"中Zg\r\n" +
                  Lines(u"万c\r\n", 1000));
  for (const std::size_t threads :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
    const Read read = ReadOn(source, threads, EntriesKept::All);
    EXPECT_EQ(read.errorLine, 6u + 1001) << threads;
    EXPECT_EQ(read.error, "line 1007: the entry is longer than a table can hold") << threads;
  }
  // Only the late one: it is reported alone, at its own line.
  const std::u16string late =
      WithEntries(Lines(u"一a\r\n", 3000) + u"中Zg\r\n" + Lines(u"万c\r\n", 9));
  for (const std::size_t threads : kThreadCounts) {
    const Read read = ReadOn(late, threads, EntriesKept::All);
    EXPECT_EQ(read.errorLine, 6u + 3001) << threads;
  }
  ExpectSameOnEveryCount(source, "two bad lines");
  ExpectSameOnEveryCount(late, "one late bad line");
}

TEST(ContentThreads, EveryThreadFixtureReadsTheSame) {
  ExpectSameOnEveryCount(CharacterAcrossPieces(), "a character across pieces");
  for (const test::SourceFixture& fixture : test::ThreadSourceFixtures()) {
    ExpectSameOnEveryCount(fixture.source, fixture.name);
  }
}

TEST(ContentThreads, DebiansWubi86ReadsTheSame) {
  const std::string path = "/usr/share/rime-data/wubi86.dict.yaml";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (./dev setup)";
  const Format* rime = FindFormat("rime");
  ASSERT_NE(rime, nullptr);
  ImportReport report;
  std::vector<std::string> read;
  const ForeignTable table = rime->read(path, ReadFileBytes(path), {}, report, read);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const Read one = ReadOn(source.units, 1, EntriesKept::All);
  ASSERT_TRUE(one.content) << one.error;
  ASSERT_GT(one.content->entries.size(), 50'000u);
  ASSERT_GT(one.content->formationCodes.size(), 5'000u);
  ExpectSameOnEveryCount(source.units, "wubi86");
}

}  // namespace
}  // namespace mbgen
