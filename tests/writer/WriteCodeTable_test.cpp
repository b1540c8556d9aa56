/*
 * Scans small sources into a model, runs WriteCodeTable on it with a sink in memory and a
 * recording host, and checks the resulting bytes, the commit and the progress events. Write ties
 * these together, and Text turns the sink into a string that U32At and EntryCodes read back. The
 * worked example is compared with a file built by hand, while the other sources are checked for
 * section sizes, record order or the number of steps. A run that is asked to stop must go through
 * its phases without committing.
 */
#include "writer/WriteCodeTable.h"

#include <gtest/gtest.h>

#include "base/PhaseTexts.h"
#include "support/Scan.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using test::RecordingHost;

// Builds expected file bytes value by value.
struct Bytes {
  std::string data;
  Bytes& u16(std::uint32_t v) {
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& units(std::u16string_view text) {
    for (char16_t c : text) u16(c);
    return *this;
  }
  // Counts units, not bytes: zeros(127) adds 254 bytes.
  Bytes& zeros(std::size_t unitsCount) {
    data.append(2 * unitsCount, '\0');
    return *this;
  }
};

const std::u16string kWorkedExample = test::WorkedExample();

// The worked example's file, written out from the layout's tables by hand.
std::string WorkedExampleFile() {
  Bytes b;
  // Seven values of 4 bytes, ending with HasRules 0, SectionCount 7 and EntryCount 4, make 28
  // bytes. The seven descriptors add 112, which gives 140.
  b.u32(0x00350039).u32(0x0030002E).u32(1).u32(2).u32(0).u32(7).u32(4);
  const std::uint32_t descriptors[7][4] = {
      {1, 140, 362, 503},     {2, 502, 0, 504},       {3, 502, 104, 609},   {4, 606, 0, 610},
      {5, 606, 57056, 57667}, {6, 57662, 180, 57848}, {7, 57842, 38, 57887}};
  for (const auto& d : descriptors) b.u32(d[0]).u32(d[1]).u32(d[2]).u32(d[3]);
  EXPECT_EQ(b.data.size(), 140u);
  // The name takes 128 units and the keys 48, however many are used: 256 + 2 + 2 + 96 + 6 = 362
  // bytes, from 140 to 502.
  b.units(u"例").zeros(127).u16(1).u16(2).u16('a').u16('b').zeros(46).u16(0x0201).u16('z').u16(0);
  EXPECT_EQ(b.data.size(), 502u);
  // After the number of slots and the number of ranges come triples: the slots before the range,
  // its first character and its last. The range 0x3000 to 0x303F has 64 characters, so the next
  // one begins after 64 slots.
  const std::uint32_t ranges[26] = {28528,  8,      0,      0x3000, 0x303F, 64,     0x3190,
                                    0x319F, 80,     0x3200, 0x32FF, 336,    0x3300, 0x33FF,
                                    592,    0x4E00, 0x9FFF, 21584,  0xE000, 0xF8FF, 27984,
                                    0xF900, 0xFAFF, 28496,  0xFE30, 0xFE4F};
  for (std::uint32_t v : ranges) b.u32(v);
  // Slots count from 1 and the string from 0. 丁 is 0x4E01 in the range that begins after 592
  // slots, so its slot is 592 + 1 + 1 = 594.
  std::u16string codes(28528, u'\0');
  codes[593 - 1] = u'a';  // 一
  codes[594 - 1] = u'a';  // 丁
  codes[596 - 1] = u'b';  // 七
  b.units(codes);
  EXPECT_EQ(b.data.size(), 57662u);
  b.u32(20);
  std::string keyMap(128, '\0');
  keyMap[0x61] = 1;
  keyMap[0x62] = 2;
  b.data += keyMap;
  // The first value of each row is its start in the entry section and the next two count from
  // there. In the counts below, the first value of each row is the total of the row.
  for (std::uint32_t v : {0, 8, 8, 18, 8, 20}) b.u32(v);
  for (std::uint32_t v : {2, 0, 1, 2, 1, 0}) b.u32(v);
  EXPECT_EQ(b.data.size(), 57842u);
  b.u16(1).units(u"a").u16(1).units(u"一");
  b.u16(2).units(u"ab").u16(1).units(u"丁");
  b.u16(1).units(u"b").u16(1).units(u"七");
  b.u16(2).units(u"ba").u16(2).units(u"万丈");
  EXPECT_EQ(b.data.size(), 57880u);
  return b.data;
}

struct Written {
  MemorySink sink;
  bool complete = false;
  std::unique_ptr<RecordingHost> host;
};

// Keeps the sink, the result and the host together for the checks. A host passed in replaces the
// plain recording one, which is how a test can request termination during the run.
std::unique_ptr<Written> Write(const test::Scanned& s,
                               std::unique_ptr<RecordingHost> host = nullptr) {
  auto w = std::make_unique<Written>();
  w->host = host ? std::move(host) : std::make_unique<RecordingHost>();
  w->complete = WriteCodeTable(s.model, w->sink, *w->host);
  return w;
}

std::string Text(const MemorySink& sink) {
  return std::string(sink.bytes.begin(), sink.bytes.end());
}

TEST(WriteCodeTable, TheWorkedExampleComesOutByteForByteInBothModes) {
  const std::string expected = WorkedExampleFile();
  // No bucket of the example holds more than one record, so the order within a bucket cannot make
  // the two modes differ.
  for (bool sorted : {true, false}) {
    const auto s = test::ScanSource(kWorkedExample, sorted);
    const auto w = Write(s);
    EXPECT_TRUE(w->complete);
    EXPECT_TRUE(w->sink.committed);
    EXPECT_EQ(Text(w->sink), expected) << (sorted ? "sorted" : "unsorted");
    EXPECT_EQ(w->host->count(), 4);
    EXPECT_EQ(w->host->lastPhase, u"38 OK!");
  }
}

std::uint32_t U32At(const std::string& file, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down, because the file stores the lowest first. The cast keeps
  // bytes above 0x7F from widening to negative numbers where char is signed.
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(file[at + k]);
  return v;
}

TEST(WriteCodeTable, ALargeSourceWithThreeRulesHasTheSectionsOfTheModelExample) {
  // Keys a..z, four keys a code, three rules, and enough entries to make the source large.
  std::u16string source =
      test::SourceText({u"Name=大", u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz",
                        u"WildChar=z", u"NumRules=3", u"ce2=p11+p12+p21+p22",
                        u"ce3=p11+p21+p31+p32", u"ca4=p11+p21+p31+n11", u"[Text]"});
  // Each line adds 5 units, so the loop ends before i reaches 18000 and no character repeats. The
  // first letter of the code changes with each line and the second after 26 lines: aa, ba and so
  // on to za, then ab.
  for (int i = 0; source.size() < 90000; ++i) {
    source += static_cast<char16_t>(0x4E00 + i % 20000);
    source += static_cast<char16_t>(u'a' + i % 26);
    source += static_cast<char16_t>(u'a' + i / 26 % 26);
    source += u"\r\n";
  }
  for (bool sorted : {true, false}) {
    const auto s = test::ScanSource(source, sorted);
    ASSERT_FALSE(s.settings.SmallSource);
    const std::string file = Text(Write(s)->sink);
    // The sizes follow from the source: 3 rules of 100 bytes, 28528 slots of 4 units in section 4,
    // and for 26 keys an index of 132 + 2 * 26 * 27 * 4 = 5748 bytes.
    const std::uint32_t expected[6][4] = {{1, 140, 362, 503},     {2, 502, 300, 804},
                                          {3, 802, 104, 909},     {4, 906, 228224, 229134},
                                          {5, 229130, 0, 229135}, {6, 229130, 5748, 234884}};
    for (std::size_t k = 0; k < 6; ++k) {
      for (std::size_t f = 0; f < 4; ++f) {
        EXPECT_EQ(U32At(file, 28 + 16 * k + 4 * f), expected[k][f]) << "section " << k + 1;
      }
    }
    // The size of section 7 depends on how many lines the loop made, so it is read from the file
    // and then held against the Sum and the file's length.
    const std::uint32_t size = U32At(file, 28 + 16 * 6 + 8);
    EXPECT_EQ(U32At(file, 28 + 16 * 6), 7u);
    EXPECT_EQ(U32At(file, 28 + 16 * 6 + 4), 234878u);
    EXPECT_EQ(U32At(file, 28 + 16 * 6 + 12), 7 + 234878 + size);
    EXPECT_EQ(file.size(), 234878u + size);
    EXPECT_EQ(U32At(file, 16), 1u);                 // HasRules
    EXPECT_EQ(U32At(file, 502), 0x00040200u);       // the first rule record
    EXPECT_EQ(U32At(file, 496) & 0xFFFF, 0x0301u);  // LayoutFlags of a large source
  }
}

TEST(WriteCodeTable, ASourceWithoutEntriesEndsAfterTheIndex) {
  const auto s = test::ScanEntries(u"", true, u"ab", 1);
  const auto w = Write(s);
  const std::string file = Text(w->sink);
  // Section 7 declares 16 bytes but none are written, so the file ends at its Offset.
  EXPECT_EQ(file.size(), s.model.Sections[7].Offset);
  EXPECT_EQ(s.model.Sections[7].Size, 16u);
  // The index after its head is all zeros.
  const std::size_t index = s.model.Sections[6].Offset;
  EXPECT_EQ(file.substr(index, 4), std::string(4, '\0'));
  // For 2 keys, RowOffsets and BucketCounts have 2 * 3 cells of 4 bytes each, 48 bytes together.
  EXPECT_EQ(file.substr(index + 132), std::string(48, '\0'));
  EXPECT_EQ(w->host->count(), 0);
  EXPECT_EQ(w->host->lastPhase, u"16 OK!");
}

// Walks the records from section 7 to the end of the file and steps over the words. It follows the
// stored lengths without checking them, so the file must be complete.
std::vector<std::u16string> EntryCodes(const std::string& file, const Tmbstruct& m) {
  std::vector<std::u16string> codes;
  std::size_t at = m.Sections[7].Offset;
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(file[i]) |
                                 (static_cast<unsigned char>(file[i + 1]) << 8));
  };
  while (at < file.size()) {
    const std::size_t n = unit(at);
    std::u16string code;
    for (std::size_t k = 0; k < n; ++k) code += unit(at + 2 + 2 * k);
    at += 2 + 2 * n;
    // Here at stands on the word length: a record 1 a 1 一 at 0 has moved it to 4, and this step
    // takes it to 8, the next record.
    at += 2 + 2 * unit(at);
    codes.push_back(code);
  }
  return codes;
}

TEST(WriteCodeTable, ASortedSourceKeepsSourceOrderWithinABucket) {
  const std::u16string text = u"甲abz\r\n乙aba\r\n";
  // Both codes lie in bucket (a, b). A sorted source leaves abz first, as written; an unsorted one
  // puts aba before it.
  const auto sorted = test::ScanEntries(text, true);
  EXPECT_EQ(EntryCodes(Text(Write(sorted)->sink), sorted.model),
            (std::vector<std::u16string>{u"abz", u"aba"}));
  const auto unsorted = test::ScanEntries(text, false);
  EXPECT_EQ(EntryCodes(Text(Write(unsorted)->sink), unsorted.model),
            (std::vector<std::u16string>{u"aba", u"abz"}));
}

TEST(WriteCodeTable, UnsortedEntriesStandWhereTheIndexPutsThem) {
  // 啡 after a is no key, and [ sorts before the letters by code but after them folded:
  // the file must still follow its rows and buckets.
  const std::u16string text = u"甲a啡\r\n乙ab\r\n丙a[\r\n丁a\r\n戊[a\r\n";
  const auto s = test::ScanEntries(text, false, u"ab[");
  // Keys: [ = 1, a = 2, b = 3. Row 1: bucket ([,a) "[a"; row 2: bucket (a,0) a, a啡;
  // (a,[) a[; (a,b) ab.
  EXPECT_EQ(EntryCodes(Text(Write(s)->sink), s.model),
            (std::vector<std::u16string>{u"[a", u"a", u"a啡", u"a[", u"ab"}));
}

TEST(WriteCodeTable, StepsAtTheCadenceOfEachPhase) {
  // Sorted: one step per 8 units of a bucket, and no bucket of the example has 8.
  // Unsorted: one step per entry.
  for (auto [sorted, entrySteps] : {std::pair{true, 0}, std::pair{false, 4}}) {
    const auto s = test::ScanSource(kWorkedExample, sorted);
    const auto w = Write(s);
    std::vector<std::pair<std::u16string, std::int64_t>> phases;  // phase and its last count
    std::u16string current;
    for (const auto& e : w->host->events) {
      // A Count event is taken as the end of a phase, with the steps reached in previous. Because
      // the whole list is compared below, a second Count event within a phase would fail the test.
      if (e.kind == RecordingHost::Event::Count && !current.empty()) {
        phases.emplace_back(current, e.previous);
      }
      if (e.kind == RecordingHost::Event::Phase) current = e.text;
    }
    // The formation codes take one step per 16 slots: 28528 / 16 = 1783.
    EXPECT_EQ(phases, (std::vector<std::pair<std::u16string, std::int64_t>>{
                          {std::u16string(phase::kHeader), 0},
                          {std::u16string(phase::kFormationCodes), 1783},
                          {std::u16string(phase::kIndex), 12},
                          {std::u16string(phase::kEntries), entrySteps}}));
  }
}

// Requests termination when a phase begins.
class StopAtPhase : public RecordingHost {
 public:
  explicit StopAtPhase(std::u16string_view phase) : stopAt_(phase) {}
  // Records the phase first, so that it still shows among the events, and then asks for
  // termination before the writer goes on.
  void setPhase(std::u16string_view text, std::int64_t steps) override {
    RecordingHost::setPhase(text, steps);
    if (text == stopAt_) requestTermination();
  }

 private:
  std::u16string stopAt_;
};

TEST(WriteCodeTable, ATerminationRequestCommitsNothingAndRunsThroughThePhases) {
  for (std::u16string_view stopAt : {phase::kFormationCodes, phase::kIndex, phase::kEntries}) {
    const auto s = test::ScanSource(kWorkedExample, false);
    const auto w = Write(s, std::make_unique<StopAtPhase>(stopAt));
    EXPECT_FALSE(w->complete);
    EXPECT_FALSE(w->sink.committed);
    // The later phases are still announced, but no closing OK! text follows the last one, and no
    // entries are counted.
    EXPECT_EQ(w->host->lastPhase, phase::kEntries);
    EXPECT_EQ(w->host->count(), 0);
    if (stopAt == phase::kFormationCodes) {
      // The slots still step every 16 after the request.
      for (const auto& e : w->host->events) {
        // Phases that made no steps report 0 and are passed over. The only other value allowed is
        // the full 1783, so the phases after the request must not step at all.
        if (e.kind == RecordingHost::Event::Count && e.previous != 0) {
          EXPECT_EQ(e.previous, 1783);
        }
      }
    }
  }
}

}  // namespace
}  // namespace mbgen
