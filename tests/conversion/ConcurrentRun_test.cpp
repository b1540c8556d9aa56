// A run on its own thread while another thread reads its progress and cancels it, as
// the window does. Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/PhaseTexts.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

// A host whose phase changes another thread may read, and which can hold the run at the
// start of a chosen phase until the test lets it go.
class GatedHost : public ConversionHost {
 public:
  explicit GatedHost(std::u16string_view holdAt) : holdAt_(holdAt) {}

  void setPhase(std::u16string_view text, std::int64_t) override {
    std::unique_lock lock(mutex_);
    phase_ = text;
    if (text == holdAt_) {
      held_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
  }
  void showMessage(std::u16string_view) override {}

  void waitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::u16string phase() {
    std::lock_guard lock(mutex_);
    return phase_;
  }

 private:
  std::u16string holdAt_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::u16string phase_;
  bool held_ = false;
  bool released_ = false;
};

ConversionInputs PrepareLargeSource(const test::TempDir& dir) {
  std::u16string text =
      test::SourceText({u"Name=n", u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
                        u"WildChar=z", u"NumRules=0", u"[Text]"});
  for (int i = 0; i < 20000; ++i) {
    text += static_cast<char16_t>(0x4E00 + i % 20000);
    text += static_cast<char16_t>(u'a' + i % 26);
    text += static_cast<char16_t>(u'a' + (i / 26) % 26);
    text += u"\r\n";
  }
  test::WriteFile(dir / "big.txt", test::BytesOf(text));
  const Description d = ReadDescription((dir / "big.txt").string());
  return InputsFromDescription(d, false);
}

TEST(ConcurrentRun, ACancelFromAnotherThreadWhileTheRunIsHeld) {
  test::TempDir dir;
  const ConversionInputs inputs = PrepareLargeSource(dir);
  GatedHost host(phase::kIndex);
  ConversionResult result;
  std::thread worker([&] { result = RunConversion(inputs, host); });
  host.waitUntilHeld();
  EXPECT_EQ(host.count(), 0);  // the index phase has just reset the counter
  host.requestTermination();
  host.release();
  worker.join();
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::Cancelled);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"big.txt"});
}

TEST(ConcurrentRun, ProgressIsReadWhileTheRunGoesOn) {
  test::TempDir dir;
  const ConversionInputs inputs = PrepareLargeSource(dir);
  GatedHost host(u"");
  ConversionResult result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = RunConversion(inputs, host);
    done = true;
  });
  std::int64_t lastSeen = 0;
  while (!done) {
    lastSeen = host.count();
    (void)host.phase();
    EXPECT_GE(lastSeen, 0);
  }
  worker.join();
  EXPECT_EQ(result.outcome, ConversionResult::Outcome::Complete);
  EXPECT_EQ(host.count(), 20000);
  EXPECT_TRUE(host.phase().ends_with(u" OK!"));
}

}  // namespace
}  // namespace mbgen
