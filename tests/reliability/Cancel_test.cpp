// Cancels in the middle of a phase, through the core, from another thread as the window
// gives them. A request at the start of each phase, before the run and at a key-error
// message are tested with RunConversion and WriteCodeTable (a run whose scan was stopped
// writes nothing); here the request comes while a phase is under way, at a moment that the
// test holds the worker at, never one it guesses.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "base/PhaseTexts.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"
#include "support/Scan.h"
#include "writer/ByteSink.h"
#include "writer/WriteCodeTable.h"

namespace mbgen {
namespace {

using test::RecordingHost;

// A text block of `entries` lines, each a different entry over the keys a to z, its code
// followed by a blank and `second` more keys when `second` is not 0.
std::u16string Entries(std::size_t entries, std::size_t second = 0) {
  std::u16string text;
  for (std::size_t i = 0; i < entries; ++i) {
    text += static_cast<char16_t>(0x4E00 + i % 20000);
    text += static_cast<char16_t>(u'a' + i % 26);
    text += static_cast<char16_t>(u'a' + i / 26 % 26);
    text += static_cast<char16_t>(u'a' + i / 676 % 26);
    if (second != 0) text += u" " + std::u16string(second, u'x');
    text += u"\r\n";
  }
  return text;
}

// A source in memory whose units from `trip` on cannot be read at first: the scanner's
// first read of them stops its thread, in a handler of the fault, until the test lets it go
// on. So the request of the other thread comes at a moment that the text fixes, however fast
// or slow the machine: in the middle of the line that holds unit `trip`.
class Tripwire {
 public:
  Tripwire(std::u16string_view units, std::size_t trip) : units_(units.size()) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    bytes_ = (units.size() * 2 + page - 1) / page * page;
    void* memory =
        ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(memory);
    std::memcpy(base_, units.data(), units.size() * 2);
    // The page that holds unit `trip` begins the guarded part; the trip is its first unit.
    guarded_ = base_ + trip * 2 / page * page;
    tripUnit_ = static_cast<std::size_t>(guarded_ - base_) / 2;
    g_begin = guarded_;
    g_end = base_ + bytes_;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &previous_);
    ::mprotect(guarded_, static_cast<std::size_t>(g_end - guarded_), PROT_NONE);
  }
  Tripwire(const Tripwire&) = delete;
  Tripwire& operator=(const Tripwire&) = delete;
  ~Tripwire() {
    ::sigaction(SIGSEGV, &previous_, nullptr);
    ::munmap(base_, bytes_);
  }

  std::u16string_view units() const { return {reinterpret_cast<const char16_t*>(base_), units_}; }
  std::size_t tripUnit() const { return tripUnit_; }
  // Waits until the reader stands at the trip; then lets it go on. Reset before each use.
  static void Reset() {
    g_reached.store(false);
    g_released.store(false);
  }
  static void WaitForTheReader() {
    while (!g_reached.load()) std::this_thread::yield();
  }
  static void LetTheReaderGoOn() { g_released.store(true); }

 private:
  static void OnFault(int, siginfo_t* info, void*) {
    char* at = static_cast<char*>(info->si_addr);
    if (at < g_begin || at >= g_end) {
      std::signal(SIGSEGV, SIG_DFL);  // a fault of its own: it ends the test as usual
      return;
    }
    g_reached.store(true);
    while (!g_released.load()) sched_yield();
    ::mprotect(g_begin, static_cast<std::size_t>(g_end - g_begin), PROT_READ);
  }

  static inline std::atomic<bool> g_reached{false};
  static inline std::atomic<bool> g_released{false};
  static inline char* g_begin = nullptr;
  static inline char* g_end = nullptr;

  std::size_t units_;
  std::size_t bytes_ = 0;
  char* base_ = nullptr;
  char* guarded_ = nullptr;
  std::size_t tripUnit_ = 0;
  struct sigaction previous_ {};
};

TEST(CancelDuringTheScan, StopsAtTheLineBeingReadAndFilesNothingAfterIt) {
  // Lines of 20 units: the scanner reads up to sixteen units of a line at once, so only the
  // line that holds the trip reaches it.
  constexpr std::size_t kEntries = 300'000;
  constexpr std::size_t kLineUnits = 20;  // a character, three keys, a blank, 13 keys, CR LF
  const std::u16string source =
      test::SourceWithEntries(u"abcdefghijklmnopqrstuvwxyz", 4, Entries(kEntries, 13));
  const Description d = ReadDescriptionFromUnits(source, "t.txt");
  ASSERT_TRUE(d.convertible()) << d.message;
  const std::size_t textStart = static_cast<std::size_t>(d.settings.TextStart);

  for (bool sorted : {false, true}) {
    Tripwire::Reset();
    const Tripwire text(source, textStart + 1000 * kLineUnits + 3);
    RecordingHost host;
    TSourceSettings settings = d.settings;
    Tmbstruct model;
    InitModel(model, settings, d.name, d.wildcardText, sorted);
    ScanResult scan;
    std::thread run([&] { scan = ScanTextBlock(text.units(), settings, model, host); });
    Tripwire::WaitForTheReader();
    host.requestTermination();
    Tripwire::LetTheReaderGoOn();
    run.join();

    // Every line that ends before the trip is filed; the one holding it is filed whole, as
    // far as it was read (a word and at least one code unit) or not at all; nothing after it.
    const std::size_t trip = text.tripUnit();
    const std::size_t before = (trip - textStart) / kLineUnits;
    EXPECT_EQ(scan.end, ScanResult::End::Terminated);
    EXPECT_GE(model.EntryCount, before);
    EXPECT_LE(model.EntryCount, before + 1);
    EXPECT_EQ(host.count(), static_cast<std::int64_t>(model.EntryCount));
    EXPECT_LT(before + 1, kEntries);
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
