// The scan on several threads leaves the model and the result of the scan on one, down to
// what the file does not show: the entry numbers of every bucket, where the reading
// stopped, the steps.
// Built to run under the thread sanitizer.
#include "compiler/ParallelScan.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "compiler/EntryNumbers.h"
#include "compiler/InitModel.h"
#include "compiler/OrderBuckets.h"
#include "source/ReadDescription.h"
#include "support/Scan.h"
#include "support/ThreadFixtures.h"

namespace mbgen {
namespace {

TEST(ParallelScan, LeavesTheModelOfOneThread) {
  std::vector<test::SourceFixture> fixtures = test::ThreadSourceFixtures();
  // Large enough for the records to share one block.
  fixtures.push_back({"random, large enough for one block", test::RandomSource(31, 400000)});
  for (const test::SourceFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const test::Scanned one = test::ScanSource(fixture.source, false, test::ThreadsForEveryUnit(1));
    for (std::size_t threads : test::kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const test::Scanned many =
          test::ScanSource(fixture.source, false, test::ThreadsForEveryUnit(threads));
      EXPECT_EQ(many.scan, one.scan);
      EXPECT_EQ(many.host->count(), one.host->count());
      EXPECT_EQ(many.model.EntryCount, one.model.EntryCount);
      ASSERT_EQ(many.model.BucketData.size(), one.model.BucketData.size());
      for (std::size_t b = 0; b < one.model.BucketData.size(); ++b) {
        EXPECT_EQ(std::u16string_view(many.model.BucketData[b]),
                  std::u16string_view(one.model.BucketData[b]))
            << "bucket " << b;
      }
      EXPECT_EQ(many.model.BucketCounts, one.model.BucketCounts);
      EXPECT_EQ(many.model.RowOffsets, one.model.RowOffsets);
      EXPECT_EQ(many.model.MaxRowSize, one.model.MaxRowSize);
      EXPECT_TRUE(many.model.FormationCodes == one.model.FormationCodes);
      ASSERT_EQ(many.model.PendingList.has_value(), one.model.PendingList.has_value());
      if (one.model.PendingList) {
        EXPECT_EQ(many.model.PendingList->bucketOfEntry, one.model.PendingList->bucketOfEntry);
      }
    }
  }
}

// Where the order may need the entry numbers (a table already that large, codes with
// digits), both keep the same entry log, of every entry scanned; where it cannot (fewer
// entries), neither keeps one.
TEST(ParallelScan, KeepsTheEntryLogOfOneThread) {
  const std::u16string source = test::RandomSource(7, 20000);  // codes with digits
  for (const std::uint32_t before : {0u, kOrderOnlyNumberLimit}) {
    SCOPED_TRACE(std::to_string(before) + " entries before");
    const test::Scanned one = test::ScanSource(source, false, test::ThreadsForEveryUnit(1), before);
    ASSERT_TRUE(one.model.PendingList.has_value());
    EXPECT_EQ(one.model.PendingList->bucketOfEntry.size(),
              before == 0 ? 0u : one.model.EntryCount - before);
    for (std::size_t threads : test::kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const test::Scanned many =
          test::ScanSource(source, false, test::ThreadsForEveryUnit(threads), before);
      EXPECT_EQ(many.model.EntryCount, one.model.EntryCount);
      EXPECT_EQ(many.model.PendingList->bucketOfEntry, one.model.PendingList->bucketOfEntry);
    }
  }
}

// Reads every line and files nothing: the run of one thread as the loop ends it.
struct IgnoringFiler {
  void formation(std::uint32_t, std::u16string_view, std::u16string_view, bool, std::size_t) {}
  void file(std::uint32_t, std::uint32_t, std::u16string_view, std::u16string_view) {}
};

TEST(ParallelScan, EndsTheRunAsOneThreadWould) {
  for (const test::SourceFixture& fixture : test::ThreadSourceFixtures()) {
    SCOPED_TRACE(fixture.name);
    const std::u16string_view units = fixture.source;
    const Description d = ReadDescriptionFromUnits(units, "t.txt");
    ASSERT_TRUE(d.convertible()) << d.message;
    const std::size_t start = static_cast<std::size_t>(d.settings.TextStart);
    Tmbstruct model;
    InitModel(model, d.settings, d.name, d.wildcardText, false);
    const EntryRules rules{
        &d.settings.KeyIndexMap, model.KeyCount, model.MaxCodes,
        layout::MaxEntrySectionSize(model.Sections[layout::kEntrySection].Offset)};
    IgnoringFiler ignore;
    auto goOn = [] { return RunCheck::GoOn; };
    const LineRun one = ScanLines(units, start, SIZE_MAX, rules, 0, goOn, ignore);
    for (std::size_t threads : test::kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      Tmbstruct fresh;
      InitModel(fresh, d.settings, d.name, d.wildcardText, false);
      test::RecordingHost host;
      const std::optional<LineRun> many = ScanInParallel(units, start, rules, fresh, host, threads);
      if (!many) continue;  // no line end to cut at
      EXPECT_EQ(*many, one);
    }
  }
}

}  // namespace
}  // namespace mbgen
