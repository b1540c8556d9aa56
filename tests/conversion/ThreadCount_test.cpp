// A run on several threads gives the file, the result, the progress and the messages of
// a run on one. Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include <optional>

#include "base/Error.h"
#include "base/PhaseTexts.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"
#include "support/Scan.h"
#include "support/ThreadFixtures.h"
#include "writer/WriteCodeTable.h"

namespace mbgen {
namespace {

using test::RecordingHost;

struct RunSeen {
  std::string bytes;
  ConversionResult result;
  std::vector<RecordingHost::Event> events;
  std::optional<std::string> error;  // what() of the Error that ended the run
};

RunSeen Convert(const test::TempDir& dir, const std::u16string& source, bool sorted,
                const Jobs& jobs) {
  test::WriteFile(dir / "t.txt", test::BytesOf(source));
  std::filesystem::remove(dir / "t.mb");
  const Description d = ReadDescription((dir / "t.txt").string());
  EXPECT_TRUE(d.convertible()) << d.message;
  ConversionInputs inputs = InputsFromDescription(d, sorted);
  inputs.jobs = jobs;
  RecordingHost host;
  RunSeen run;
  try {
    run.result = RunConversion(inputs, host);
  } catch (const Error& e) {
    run.error = e.what();
  }
  run.bytes = test::ReadFile(dir / "t.mb");
  run.events = host.events;
  return run;
}

void ExpectSameRun(const RunSeen& one, const RunSeen& many) {
  EXPECT_TRUE(one.bytes == many.bytes) << "the files differ";
  EXPECT_EQ(one.error, many.error);
  EXPECT_EQ(one.result, many.result);
  // The same phases, messages and counters, in the same order: a message shows the count
  // of the entries before its line, each phase starts from the count the last one left.
  EXPECT_EQ(one.events, many.events);
}

TEST(ThreadCount, TheFileIsTheSameForAnyNumberOfThreads) {
  test::TempDir dir;
  for (const test::SourceFixture& fixture : test::ThreadSourceFixtures()) {
    for (bool sorted : {false, true}) {
      SCOPED_TRACE(fixture.name + (sorted ? ", sorted" : ", unsorted"));
      const RunSeen one = Convert(dir, fixture.source, sorted, test::ThreadsForEveryUnit(1));
      EXPECT_FALSE(one.bytes.empty());
      for (std::size_t threads : test::kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ExpectSameRun(one,
                      Convert(dir, fixture.source, sorted, test::ThreadsForEveryUnit(threads)));
      }
    }
  }
}

TEST(ThreadCount, AnEntryTooLongForTheFileFailsAtTheSameLine) {
  using test::Lines;
  const std::u16string longCode = u"一a" + std::u16string(65535, u'b') + u"\r\n";
  const std::u16string longWord = u"一" + Lines(u"\r\x4E00", 32768) + u"a\r\n";
  const std::vector<std::pair<const char*, std::u16string>> sources = {
      {"a long code late in the text", Lines(u"一a\r\n", 3000) + longCode + Lines(u"丁b\r\n", 50)},
      {"a long word before a key error",
       Lines(u"一a\r\n", 500) + longWord + Lines(u"丁b\r\n", 500) + u"中Zg\r\n"},
      {"a key error before a long code", Lines(u"一a\r\n", 500) + u"中Zg\r\n" + longCode},
  };
  test::TempDir dir;
  for (const auto& [what, text] : sources) {
    SCOPED_TRACE(what);
    const std::u16string source = test::WithEntries(text, u"ab");
    const RunSeen one = Convert(dir, source, false, test::ThreadsForEveryUnit(1));
    for (std::size_t threads : test::kThreadCounts) {
      ExpectSameRun(one, Convert(dir, source, false, test::ThreadsForEveryUnit(threads)));
    }
  }
}

// A sink in memory that asks the run to stop when the writer first places bytes in it:
// in the middle of the entries, which threads are placing at once.
class StopAtFirstPlacedPart final : public MemorySink {
 public:
  explicit StopAtFirstPlacedPart(ConversionHost& host) : host_(host) {}
  void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    MemorySink::writeAt(offset, data, size);
    host_.requestTermination();
  }

 private:
  ConversionHost& host_;
};

TEST(ThreadCount, TheWriterPlacesTheBytesAndStepsOfOneThreadInMemoryToo) {
  // The files of every fixture are compared above; here the sink in memory, on the
  // fixtures of one large bucket and of many.
  for (const test::SourceFixture& fixture : test::ThreadSourceFixtures()) {
    if (fixture.name != "crowded bucket" && fixture.name != "random with CR pairs, large") continue;
    for (bool sorted : {false, true}) {
      SCOPED_TRACE(fixture.name + (sorted ? ", sorted" : ", unsorted"));
      const test::Scanned s = test::ScanSource(fixture.source, sorted);
      MemorySink one;
      RecordingHost oneHost;
      ASSERT_TRUE(WriteCodeTable(s.model, one, oneHost, test::ThreadsForEveryUnit(1)));
      for (std::size_t threads : test::kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        MemorySink many;
        RecordingHost host;
        ASSERT_TRUE(WriteCodeTable(s.model, many, host, test::ThreadsForEveryUnit(threads)));
        EXPECT_TRUE(many.committed);
        EXPECT_TRUE(many.bytes == one.bytes) << "the files differ";
        EXPECT_EQ(host.events, oneHost.events);
      }
    }
  }
}

TEST(ThreadCount, AStopWhileThreadsPlaceTheEntriesCommitsNothing) {
  const std::u16string source = test::RandomSource(21, 30000);
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    const test::Scanned s = test::ScanSource(source, sorted);
    MemorySink whole;
    RecordingHost plain;
    ASSERT_TRUE(WriteCodeTable(s.model, whole, plain, test::ThreadsForEveryUnit(3)));
    RecordingHost host;
    StopAtFirstPlacedPart sink(host);
    EXPECT_FALSE(WriteCodeTable(s.model, sink, host, test::ThreadsForEveryUnit(3)));
    EXPECT_FALSE(sink.committed);
    EXPECT_EQ(host.lastPhase, phase::kEntries) << "the final status was shown";
    EXPECT_LT(host.count(), plain.count()) << "the entry section went on after the request";
  }
}

}  // namespace
}  // namespace mbgen
