// Fuzz target: the description reader on any bytes. It must come to a verdict without
// crashing, and a description it lets through must hand a conversion values in range.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "base/SourceUnits.h"
#include "source/Description.h"
#include "source/FailedCheckText.h"
#include "source/ReadDescription.h"

namespace {

using mbgen::Description;
using mbgen::Verdict;

void CheckSettings(const Description& d, std::size_t units) {
  const mbgen::TSourceSettings& s = d.settings;
  FUZZ_CHECK(d.descriptionRead);
  FUZZ_CHECK(d.failedChecks.empty());
  FUZZ_CHECK(s.KeyCount >= 1 && s.KeyCount <= mbgen::layout::kMaxKeyCount);
  FUZZ_CHECK(s.MaxCodes <= mbgen::layout::kMaxMaxCodes);
  FUZZ_CHECK(s.RuleCount <= mbgen::layout::kMaxRuleCount);
  FUZZ_CHECK(s.RuleCount == d.ruleLines.size());
  FUZZ_CHECK(s.TextStart >= 1 && static_cast<std::size_t>(s.TextStart) <= units);
  // The keys in ascending order, each one found again through the map.
  for (std::size_t r = 1; r <= s.KeyCount; ++r) {
    FUZZ_CHECK(s.KeyChars[r] < 128);
    FUZZ_CHECK(r == 1 || s.KeyChars[r - 1] < s.KeyChars[r]);
    FUZZ_CHECK(s.KeyIndexMap[s.KeyChars[r]] == r);
  }
  std::size_t mapped = 0;
  for (std::uint8_t index : s.KeyIndexMap) {
    FUZZ_CHECK(index <= s.KeyCount);
    if (index != 0) ++mapped;
  }
  FUZZ_CHECK(mapped == s.KeyCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const mbgen::SourceUnits units = mbgen::UnitsFromBytes(data, size);
  const std::u16string_view source(units.data(), units.size());
  const Description d = mbgen::ReadDescriptionFromUnits(source, "fuzz.txt");

  FUZZ_CHECK(d.sourceUnits == units.size());
  switch (d.verdict) {
    case Verdict::Convertible:
      FUZZ_CHECK(d.message.empty());
      CheckSettings(d, units.size());
      break;
    case Verdict::SomeError:
      FUZZ_CHECK(!d.failedChecks.empty());
      FUZZ_CHECK(d.message == mbgen::kSomeErrorText);
      break;
    case Verdict::FormatError:
      FUZZ_CHECK(!units.empty() && units[0] != 0xFEFF);
      FUZZ_CHECK(!d.descriptionRead);
      break;
    case Verdict::InvalidNumber:
      FUZZ_CHECK(d.descriptionRead && !d.message.empty());
      break;
    case Verdict::IoError:
      FUZZ_CHECK(units.empty());
      break;
  }
  if (d.descriptionRead) {
    FUZZ_CHECK(d.settings.TextStart >= 1 &&
               static_cast<std::size_t>(d.settings.TextStart) <= units.size());
    FUZZ_CHECK(d.outputPath == "fuzz.mb");
  }
  for (const mbgen::FailedCheck& f : d.failedChecks) {
    FUZZ_CHECK(!mbgen::DescribeFailedCheck(f).empty());
  }

  // The reader keeps no state: the same bytes give the same description.
  const Description again = mbgen::ReadDescriptionFromUnits(source, "fuzz.txt");
  FUZZ_CHECK(again.verdict == d.verdict && again.settings == d.settings);
  FUZZ_CHECK(again.failedChecks == d.failedChecks && again.name == d.name);
  return 0;
}
