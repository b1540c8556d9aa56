// The scan on several threads leaves the model of the scan on one, down to what the file
// does not show: the entry numbers of every bucket, where the reading stopped, the steps.
// Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include "compiler/EntryNumbers.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "support/ThreadFixtures.h"

namespace mbgen {
namespace {

struct Scan {
  Tmbstruct model;
  TSourceSettings settings;
  ScanResult result;
  std::int64_t steps = 0;
};

Scan ScanOn(std::u16string_view source, const Jobs& jobs) {
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  EXPECT_TRUE(d.convertible()) << d.message;
  Scan s;
  s.settings = d.settings;
  InitModel(s.model, s.settings, d.name, d.wildcardText, false);
  test::RecordingHost host;
  s.result = ScanTextBlock(source, s.settings, s.model, host, jobs);
  s.steps = host.count();
  return s;
}

TEST(ParallelScan, LeavesTheModelOfOneThread) {
  std::vector<test::SourceFixture> fixtures = test::ThreadSourceFixtures();
  // Large enough for the records to share one block.
  fixtures.push_back({"random, large enough for one block", test::RandomSource(31, 400000)});
  for (const test::SourceFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const Scan one = ScanOn(fixture.source, test::ThreadsForEveryUnit(1));
    for (std::size_t threads : test::kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Scan many = ScanOn(fixture.source, test::ThreadsForEveryUnit(threads));
      EXPECT_EQ(many.model.EntryCount, one.model.EntryCount);
      EXPECT_EQ(many.steps, one.steps);
      EXPECT_EQ(many.settings.TextStart, one.settings.TextStart);
      EXPECT_EQ(many.result.end, one.result.end);
      EXPECT_EQ(many.result.keyErrorLine, one.result.keyErrorLine);
      EXPECT_EQ(many.result.keyErrorSentence, one.result.keyErrorSentence);
      EXPECT_EQ(many.result.droppedLines, one.result.droppedLines);
      EXPECT_EQ(many.result.cutLines, one.result.cutLines);
      EXPECT_EQ(many.result.unendedLine, one.result.unendedLine);
      EXPECT_EQ(many.result.unreadLastUnit, one.result.unreadLastUnit);
      EXPECT_EQ(many.result.mixedFormationCodes.count, one.result.mixedFormationCodes.count);
      ASSERT_EQ(many.result.mixedFormationCodes.first.has_value(),
                one.result.mixedFormationCodes.first.has_value());
      if (one.result.mixedFormationCodes.first) {
        EXPECT_EQ(MixedFormationCodeText(*many.result.mixedFormationCodes.first),
                  MixedFormationCodeText(*one.result.mixedFormationCodes.first));
      }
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
      EXPECT_EQ(EntryNumbersByBucket(many.model), EntryNumbersByBucket(one.model));
    }
  }
}

}  // namespace
}  // namespace mbgen
