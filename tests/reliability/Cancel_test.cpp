// Cancels in the middle of a phase, through the core. A request at the start of each
// phase, before the run and at a key-error message are tested with RunConversion and
// WriteCodeTable; here the request comes while a phase is under way.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/PhaseTexts.h"
#include "conversion/RunConversion.h"
#include "support/Fixtures.h"
#include "support/Scan.h"
#include "writer/ByteSink.h"
#include "writer/WriteCodeTable.h"

namespace mbgen {
namespace {

using test::RecordingHost;

// A text block of `entries` lines, each a different entry over the keys a to z.
std::u16string Entries(std::size_t entries) {
  std::u16string text;
  for (std::size_t i = 0; i < entries; ++i) {
    text += static_cast<char16_t>(0x4E00 + i % 20000);
    text += static_cast<char16_t>(u'a' + i % 26);
    text += static_cast<char16_t>(u'a' + i / 26 % 26);
    text += static_cast<char16_t>(u'a' + i / 676 % 26);
    text += u"\r\n";
  }
  return text;
}

TEST(CancelDuringTheScan, StopsAfterTheLineBeingReadAndWritesNothing) {
  // One thread and a long text, so that the scan is still far from its end when the
  // request, made once the first entries are counted, arrives.
  constexpr std::size_t kEntries = 1'000'000;
  test::TempDir dir;
  const std::string source = (dir / "t.txt").string();
  test::WriteFile(source, test::BytesOf(test::SourceWithEntries(u"abcdefghijklmnopqrstuvwxyz", 4,
                                                                Entries(kEntries))));
  test::WriteFile(dir / "t.mb", "earlier table");
  const Description d = ReadDescription(source);
  ASSERT_TRUE(d.convertible()) << d.message;

  for (bool sorted : {false, true}) {
    RecordingHost host;
    ResetProgress(host);
    ConversionResult result;
    std::atomic<bool> done{false};
    std::thread run([&] {
      ConversionInputs inputs = InputsFromDescription(d, sorted);
      inputs.jobs.threads = 1;
      result = RunConversion(inputs, host);
      done = true;
    });
    // The request comes once the scan has filed its first entry.
    while (host.count() == 0 && !done) std::this_thread::yield();
    host.requestTermination();
    run.join();

    EXPECT_EQ(result.outcome, ConversionResult::Outcome::Cancelled);
    EXPECT_GT(host.count(), 0);
    EXPECT_LT(host.count(), static_cast<std::int64_t>(kEntries));
    EXPECT_EQ(host.lastPhase, phase::kCompiling) << "a phase of the writer began";
    EXPECT_EQ(test::ReadFile(dir / "t.mb"), "earlier table");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"t.mb", "t.txt"}));
  }
}

// A sink that requests termination when the writer first hands it bytes: with a
// megabyte of buffer, that is in the middle of the entry section of a large table.
class StoppingSink final : public ByteSink {
 public:
  explicit StoppingSink(ConversionHost& host) : host_(host) {}
  void write(const char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    host_.requestTermination();
  }
  void commit() override { committed = true; }

  std::vector<char> bytes;
  bool committed = false;

 private:
  ConversionHost& host_;
};

TEST(CancelDuringTheEntries, CommitsNothingAndShowsNoFinalStatus) {
  for (bool sorted : {false, true}) {
    const auto s = test::ScanEntries(Entries(200'000), sorted);
    MemorySink whole;
    RecordingHost plain;
    ASSERT_TRUE(WriteCodeTable(s.model, whole, plain));

    RecordingHost host;
    StoppingSink sink(host);
    EXPECT_FALSE(WriteCodeTable(s.model, sink, host));
    EXPECT_FALSE(sink.committed);
    EXPECT_FALSE(sink.bytes.empty());
    EXPECT_LT(sink.bytes.size(), whole.bytes.size());
    EXPECT_EQ(host.lastPhase, phase::kEntries) << "the final status was shown";
    EXPECT_LT(host.count(), plain.count()) << "the entry section went on after the request";
  }
}

}  // namespace
}  // namespace mbgen
