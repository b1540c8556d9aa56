// Fuzz target: the whole compile into memory, on one thread and on three, which must
// agree in every respect. Whatever the description reader lets through is compiled; the
// table must pass the verifier and hold exactly the entries that the lines of the text
// block give (up to a key error), bucket by bucket in the order of its mode, each one
// found again by a lookup of its code, and the word-formation code of every single
// character as its lines leave it. A trailing odd byte, which a source never reads, picks
// the sorted mode.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "base/Jobs.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "format/CodeTableLayout.h"
#include "source/Description.h"
#include "source/EntryLines.h"
#include "source/ReadDescription.h"
#include "support/wsRecord.h"
#include "table/CodeTableReader.h"
#include "table/LookupCode.h"
#include "table/VerifyCodeTable.h"
#include "writer/WriteCodeTable.h"

namespace {

using namespace mbgen;
using test::ComparePendingEntries;
using test::MakePendingRecord;
using test::wsRecord;

class QuietHost final : public ConversionHost {
 public:
  void setPhase(std::u16string_view, std::int64_t) override {}
  void showMessage(std::u16string_view text) override { messages.emplace_back(text); }
  std::vector<std::u16string> messages;
};

struct ExpectedEntry {
  std::u16string code;
  std::u16string word;
  wsRecord pending;
};

// What the lines of a text block give, worked out from the grammar alone.
struct Expected {
  std::vector<std::vector<ExpectedEntry>> buckets;  // (first, second) at first * (K + 1) + second
  std::size_t count = 0;                            // entries accepted
  std::map<char16_t, std::u16string> formation;     // positions 1..M of a character's code
  bool keyError = false;
  std::size_t keyErrorLine = 0;
  std::u16string keyErrorMessage;
  bool overlong = false;  // an entry that a file cannot hold
};

std::uint32_t KeyOf(const TSourceSettings& s, char16_t unit) {
  return unit < 128 ? s.KeyIndexMap[unit] : 0;
}

Expected ExpectedFrom(std::u16string_view source, const TSourceSettings& s) {
  const std::uint32_t K = s.KeyCount;
  Expected x;
  x.buckets.resize((K + 1) * (K + 1));
  ReadEntryLines(source, static_cast<std::size_t>(s.TextStart), [&](const EntryLine& line) {
    if (!line.codeBegun || line.wordLength == 0 || line.codeLength == 0) return true;
    const std::uint32_t first = KeyOf(s, line.code[0]);
    const std::uint32_t second = line.codeLength > 1 ? KeyOf(s, line.code[1]) : 0;
    if (first == 0 || first > K || second > K) {
      x.keyError = true;
      x.keyErrorLine = line.number;
      x.keyErrorMessage = std::u16string(line.word) + std::u16string(line.code) +
                          std::u16string(first == 0 || first > K ? kKeyError1 : kKeyError2);
      return false;
    }
    if (line.codeLength > 0xFFFF || line.wordLength > 0xFFFF) {
      x.overlong = true;
      return false;
    }
    const auto number = static_cast<std::uint32_t>(++x.count);
    ExpectedEntry e{std::u16string(line.code), std::u16string(line.word),
                    MakePendingRecord(line.code, number, line.word)};
    x.buckets[first * (K + 1) + second].push_back(std::move(e));
    if (line.wordLength == 1 && layout::CharSlot(line.word[0]) != 0) {
      const std::u16string_view text = line.spaceSeen ? line.secondCode : line.code;
      const std::size_t n = std::min<std::size_t>(text.size(), s.MaxCodes);
      std::u16string& code = x.formation[line.word[0]];
      if (code.size() < n) code.resize(n, 0);
      std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), code.begin());
    }
    return true;
  });
  return x;
}

std::u16string WithoutTrailingZeros(std::u16string text) {
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

void CheckTable(const std::vector<char>& bytes, Expected& x, const TSourceSettings& s,
                bool sorted) {
  const CodeTableReader table =
      CodeTableReader::FromBytes(std::string_view(bytes.data(), bytes.size()));
  const CodeTableVerification verification = VerifyCodeTable(table);
  for (const CodeTableProblem& p : verification.problems) {
    std::fprintf(stderr, "offset %llu: %s\n", static_cast<unsigned long long>(p.offset),
                 p.message.c_str());
  }
  FUZZ_CHECK(verification.sound());
  FUZZ_CHECK(table.head()->EntryCount == x.count);

  const std::uint32_t K = s.KeyCount;
  for (std::uint32_t i = 1; i <= K; ++i) {
    for (std::uint32_t j = 0; j <= K; ++j) {
      std::vector<ExpectedEntry>& want = x.buckets[i * (K + 1) + j];
      if (!sorted) {
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
          return ComparePendingEntries(a.pending, b.pending) < 0;
        });
      }
      const std::vector<CodeTableEntry> got = table.bucket(i, j);
      FUZZ_CHECK(got.size() == want.size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        FUZZ_CHECK(got[k].code == want[k].code);
        FUZZ_CHECK(got[k].word == want[k].word);
      }
    }
  }
  for (const auto& bucket : x.buckets) {
    for (const ExpectedEntry& e : bucket) {
      const std::vector<CodeTableEntry> found = LookupCode(table, e.code, false);
      FUZZ_CHECK(std::any_of(found.begin(), found.end(), [&e](const CodeTableEntry& f) {
        return f.code == e.code && f.word == e.word;
      }));
    }
  }
  for (const auto& [character, code] : x.formation) {
    const std::optional<std::u16string> stored = StoredFormationCode(table, character);
    FUZZ_CHECK(stored.has_value());
    FUZZ_CHECK(*stored == WithoutTrailingZeros(code));
  }
}

// One compile into memory on the given threads: where it stopped and what it gave.
struct Compiled {
  bool initFailed = false;
  std::optional<std::string> scanError;  // what() of the Error that ended the scan
  ScanResult scan;
  std::uint32_t entryCount = 0;
  std::vector<std::u16string> messages;
  bool written = false;
  bool committed = false;
  std::vector<char> bytes;
};

Compiled Compile(std::u16string_view source, const Description& d, bool sorted, const Jobs& jobs) {
  Compiled c;
  QuietHost host;
  const TSourceSettings& settings = d.settings;
  Tmbstruct model;
  try {
    InitModel(model, settings, d.name, d.wildcardText, sorted);
  } catch (const Error&) {
    c.initFailed = true;
    return c;
  }
  try {
    c.scan = ScanTextBlock(source, settings, model, host, jobs);
  } catch (const Error& e) {
    c.scanError = e.what();
    return c;
  }
  c.entryCount = model.EntryCount;
  c.messages = host.messages;
  MemorySink sink;
  c.written = WriteCodeTable(model, sink, host, jobs);
  c.committed = sink.committed;
  c.bytes = std::move(sink.bytes);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SourceUnits units = UnitsFromBytes(data, size);
  const std::u16string_view source(units.data(), units.size());
  const Description d = ReadDescriptionFromUnits(source, "fuzz.txt");
  if (!d.convertible()) return 0;
  const bool sorted = size % 2 == 1;
  Expected expected = ExpectedFrom(source, d.settings);

  const Compiled one = Compile(source, d, sorted, Jobs{});
  // Three threads, every line worth cutting at: the same in every respect.
  const Compiled three = Compile(source, d, sorted, Jobs{3, 1});
  FUZZ_CHECK(three.initFailed == one.initFailed);
  FUZZ_CHECK(three.scanError == one.scanError);
  FUZZ_CHECK(three.scan == one.scan);
  FUZZ_CHECK(three.messages == one.messages);
  FUZZ_CHECK(three.written == one.written && three.committed == one.committed);
  FUZZ_CHECK(three.bytes == one.bytes);

  if (one.initFailed) {
    FUZZ_CHECK(d.name.size() > layout::kNameUnits || d.wildcardText.empty());
    return 0;
  }
  FUZZ_CHECK(d.name.size() <= layout::kNameUnits && !d.wildcardText.empty());
  if (one.scanError) {
    FUZZ_CHECK(expected.overlong);
    return 0;
  }
  FUZZ_CHECK(!expected.overlong);
  FUZZ_CHECK(one.entryCount == expected.count);
  if (expected.keyError) {
    FUZZ_CHECK(one.scan.end == ScanResult::End::KeyError);
    FUZZ_CHECK(one.scan.keyErrorLine == expected.keyErrorLine);
    FUZZ_CHECK(one.scan.keyErrorMessage == expected.keyErrorMessage);
    // The message as it stands, then on a line of its own where and why.
    FUZZ_CHECK(one.messages.size() == 1);
    FUZZ_CHECK(one.messages[0].rfind(expected.keyErrorMessage + u"\nline " +
                                         Utf16FromUtf8(std::to_string(expected.keyErrorLine)) +
                                         u": ",
                                     0) == 0);
  } else {
    FUZZ_CHECK(one.scan.end == ScanResult::End::EndOfData);
    FUZZ_CHECK(one.messages.empty());
  }
  FUZZ_CHECK(one.written);
  FUZZ_CHECK(one.committed);
  CheckTable(one.bytes, expected, d.settings, sorted);
  return 0;
}
