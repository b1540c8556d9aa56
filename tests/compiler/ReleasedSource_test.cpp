// A scan of a source read from its file gives back the source's pages as it reads them,
// and the check of mixed formation codes reads its lines from the file again: the model
// and the result are those of the scan of the same units in memory, on one thread and on
// several, and a file that has changed since it was read is refused.
// Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "base/Error.h"
#include "base/ReleasableSource.h"
#include "base/SourceUnits.h"
#include "compiler/OrderBuckets.h"
#include "support/Scan.h"
#include "support/ThreadFixtures.h"

namespace mbgen {
namespace {

constexpr std::u16string_view kKeys = u"abcdefghijklmnopqrstuvwxy9";

// Lines of single characters of a few hundred characters with random codes, so that
// many of them end with a mixed formation code; second codes, repeated lines (runs in
// the log), codes of more than 15 units (read through the loop, not as plain lines), words of
// several characters; one line of a single character whose second code alone is longer
// than a reading of the file's blocks; the last line without its line end. `last` is
// the code of the last line.
std::u16string LargeSource(std::u16string_view last = u"ab") {
  std::mt19937 random(11);
  auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  auto code = [&](std::size_t most) {
    std::u16string c;
    for (std::size_t i = 0, n = 1 + pick(most); i < n; ++i) c += kKeys[pick(kKeys.size() - 1)];
    return c;
  };
  std::u16string text, line;
  for (std::size_t n = 0; n < 400000; ++n) {
    const std::size_t kind = pick(100);
    if (kind < 3 && !line.empty()) {
      // the line before, again
    } else if (kind < 20) {
      line = std::u16string(1, static_cast<char16_t>(0x4E00 + pick(5000))) +
             static_cast<char16_t>(0x4E00 + pick(5000)) + code(4);
    } else if (kind == 20) {
      line = std::u16string(1, static_cast<char16_t>(0x4E00 + pick(300))) + code(1) + code(20) +
             u"abcdefghijklmnop";
    } else {
      line = std::u16string(1, static_cast<char16_t>(0x4E00 + pick(300))) + code(4);
      if (pick(5) == 0) line += u" " + code(4);
    }
    if (n == 150000) line = u"丁a " + std::u16string(3 * 1024 * 1024, u'b');
    text += line + u"\r\n";
  }
  return test::SourceWithEntries(kKeys, 4, text + u"丂" + std::u16string(last));
}

struct Compared {
  Tmbstruct model;
  ScanResult scan;
};

Compared ScanFile(const std::filesystem::path& path, std::size_t threads, bool released,
                  std::uint32_t entriesBefore = 0) {
  const SourceUnits units = LoadSourceUnits(path.string());
  const Description d =
      ReadDescriptionFromUnits(std::u16string_view(units.data(), units.size()), path.string());
  EXPECT_TRUE(d.convertible()) << d.message;
  Compared c;
  InitModel(c.model, d.settings, d.name, d.wildcardText, false);
  c.model.EntryCount = entriesBefore;
  test::RecordingHost host;
  const Jobs jobs = test::ThreadsForEveryUnit(threads);
  if (released) {
    ReleasableSource source(path.string(), threads);
    EXPECT_TRUE(source.releasable());
    c.scan = ScanTextBlock(source, d.settings, c.model, host, jobs);
    EXPECT_TRUE(source.released());
  } else {
    c.scan = ScanTextBlock(std::u16string_view(units.data(), units.size()), d.settings, c.model,
                           host, jobs);
  }
  return c;
}

void ExpectSame(const Compared& a, const Compared& b) {
  EXPECT_EQ(a.scan, b.scan);
  EXPECT_EQ(a.model.EntryCount, b.model.EntryCount);
  ASSERT_EQ(a.model.BucketData.size(), b.model.BucketData.size());
  for (std::size_t k = 0; k < a.model.BucketData.size(); ++k) {
    EXPECT_EQ(std::u16string_view(a.model.BucketData[k]),
              std::u16string_view(b.model.BucketData[k]))
        << "bucket " << k;
  }
  EXPECT_EQ(a.model.BucketCounts, b.model.BucketCounts);
  EXPECT_TRUE(a.model.FormationCodes == b.model.FormationCodes);
  ASSERT_EQ(a.model.PendingList.has_value(), b.model.PendingList.has_value());
  if (a.model.PendingList) {
    EXPECT_EQ(a.model.PendingList->bucketOfEntry, b.model.PendingList->bucketOfEntry);
  }
}

TEST(ReleasedSource, ScansAsTheUnitsInMemory) {
  test::TempDir dir;
  test::WriteFile(dir / "large.txt", test::BytesOf(LargeSource()));
  const Compared memory = ScanFile(dir / "large.txt", 1, false);
  // The fixture reaches what it is for: mixed codes, one named with its codes.
  ASSERT_GT(memory.scan.mixedFormationCodes.count, 10u);
  ASSERT_TRUE(memory.scan.mixedFormationCodes.first.has_value());
  EXPECT_GT(memory.scan.mixedFormationCodes.first->codes.size(), 100u);
  EXPECT_NE(memory.scan.unendedLine, 0u);
  for (const std::size_t threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExpectSame(ScanFile(dir / "large.txt", threads, true), memory);
  }
}

// One thread files without the entry log and gives back pages until a code tells that
// the order needs the entry numbers (a code with a digit, in a table that large): the
// lines are then read again for the log from pages read again from the file.
TEST(ReleasedSource, ReadsThePagesAgainForTheEntryLog) {
  test::TempDir dir;
  test::WriteFile(dir / "large.txt", test::BytesOf(LargeSource(u"a9")));
  const Compared memory = ScanFile(dir / "large.txt", 1, false, kOrderOnlyNumberLimit);
  ASSERT_TRUE(memory.model.PendingList.has_value());
  ASSERT_FALSE(memory.model.PendingList->bucketOfEntry.empty());
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExpectSame(ScanFile(dir / "large.txt", threads, true, kOrderOnlyNumberLimit), memory);
  }
}

// The source changes between its reading and the scan's second look at it: the last
// line's code (the check of mixed codes reads it again), or for the entry log, a line
// of the first pages. Never a table of what is no longer there, nor of a mix of both.
TEST(ReleasedSource, RefusesASourceThatHasChangedSinceItWasRead) {
  struct Case {
    const char* what;
    std::u16string last;
    std::uint32_t entriesBefore;
    std::size_t changeAt;  // bytes from the end
  };
  const Case cases[] = {
      {"the last line, read again by the check of mixed codes", u"ab", 0, 2},
      {"a line of the first pages, read again for the entry log", u"a9", kOrderOnlyNumberLimit, 0},
  };
  for (const Case& c : cases) {
    for (const std::size_t threads : {1u, 3u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      if (c.entriesBefore != 0 && threads != 1) continue;  // only one thread reads twice
      test::TempDir dir;
      const std::string bytes = test::BytesOf(LargeSource(c.last));
      test::WriteFile(dir / "large.txt", bytes);
      const SourceUnits units = LoadSourceUnits((dir / "large.txt").string());
      const Description d = ReadDescriptionFromUnits(
          std::u16string_view(units.data(), units.size()), (dir / "large.txt").string());
      Tmbstruct model;
      InitModel(model, d.settings, d.name, d.wildcardText, false);
      model.EntryCount = c.entriesBefore;
      ReleasableSource source((dir / "large.txt").string(), threads);
      {
        std::fstream file(dir / "large.txt", std::ios::in | std::ios::out | std::ios::binary);
        // A code unit changed: 'b' for 'a' at the end, or in a line some way in.
        const std::size_t at = c.changeAt != 0 ? bytes.size() - c.changeAt - 2 : 4000;
        file.seekp(static_cast<std::streamoff>(at));
        file.put(bytes[at] == 'c' ? 'd' : 'c');
      }
      test::RecordingHost host;
      try {
        ScanTextBlock(source, d.settings, model, host, test::ThreadsForEveryUnit(threads));
        ADD_FAILURE() << "scanned a changed file";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("the source has changed while it was read"),
                  std::string::npos)
            << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace mbgen
