#include "source/ReadDescription.h"

#include <limits>
#include <optional>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "format/CodeTableLayout.h"
#include "source/DescriptionBlock.h"
#include "source/ExplainDescription.h"
#include "source/KeySet.h"
#include "source/OutputPathFor.h"
#include "source/ParseRules.h"

namespace mbgen {
namespace {

// A source of fewer units than this, the byte-order mark included, is small.
constexpr std::size_t kSmallSourceUnits = 85584;

// A decimal integer with an optional sign, as the maximum code length is written;
// nothing else (no blanks, no hexadecimal). Negative values do not read.
std::optional<int> ReadMaxCodes(std::u16string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<FailedCheck> CheckRuleCount(const Description& block, TSourceSettings& settings) {
  const std::size_t lines = block.ruleLines.size();
  if (lines > layout::kMaxRuleCount) return FailedCheck{CheckFailure::TooManyRuleLines};
  if (block.ruleCountCaption != Utf16FromUtf8(std::to_string(lines))) {
    return FailedCheck{CheckFailure::RuleCountMismatch};
  }
  settings.RuleCount = static_cast<std::uint8_t>(lines);
  return std::nullopt;
}

void Finish(Description& d) {
  if (!d.failedChecks.empty()) {
    d.verdict = Verdict::SomeError;
    d.message = kSomeErrorText;
  } else {
    d.verdict = Verdict::Convertible;
    d.message.clear();
  }
}

// The limits of the code-table file that the description decides, checked here so that a
// source is never shown as convertible when a run of it would fail.
void CheckTableLimits(Description& d) {
  if (d.name.size() > layout::kNameUnits) {
    FailedCheck failure{CheckFailure::NameTooLong};
    failure.length = d.name.size();
    d.failedChecks.push_back(failure);
  }
  if (d.wildcardText.empty()) d.failedChecks.push_back({CheckFailure::WildcardEmpty});
}

// Reads the description from the first units of a source of totalUnits units. Sets
// needsMore when the units end before the description loop does.
Description ReadFromHead(const std::u16string_view units, std::size_t totalUnits,
                         const std::string& path, const TSourceSettings& earlier, bool& needsMore) {
  Description d;
  d.sourcePath = path;
  d.settings = earlier;
  d.sourceUnits = totalUnits;
  if (units.empty()) {
    d.verdict = Verdict::IoError;
    d.message =
        "cannot read: the file holds no complete 16-bit unit; a source is UTF-16LE text that "
        "begins with the bytes FF FE";
    d.messageFix = SourceFix::WriteAsSource;
    return d;
  }
  d.settings.TextStart = 1;
  if (units[0] != kByteOrderMark) {
    d.verdict = Verdict::FormatError;
    d.message = kFormatErrorText;
    d.notes = ExplainFormatError(units[0]);
    return d;
  }
  d.settings.SmallSource = totalUnits < kSmallSourceUnits;

  DescriptionBlock block = ReadDescriptionBlock(units);
  needsMore = block.reachedEndOfData && units.size() < totalUnits;
  if (needsMore) return d;
  d.descriptionRead = true;
  // The values move: a value may run through the whole file. What is read of the block
  // below (the explanations too) is its own part, never the values.
  static_cast<DescriptionValues&>(d) = std::move(static_cast<DescriptionValues&>(block));
  // Positions fit: a loaded source holds at most 2^31 - 1 units.
  d.settings.TextStart = static_cast<std::int32_t>(block.textStart);
  d.outputPath = OutputPathFor(path);

  for (const FailedCheck& f : CheckKeySet(d.keySetText, d.settings)) d.failedChecks.push_back(f);

  const std::optional<int> maxCodes = ReadMaxCodes(d.maxCodesText);
  if (!maxCodes) {
    d.verdict = Verdict::InvalidNumber;
    const bool missing = !block.keySeen[static_cast<std::size_t>(DescriptionKey::MaxCodes)] &&
                         block.lineFeedLine == 0;
    d.message = missing ? MissingKeyText(DescriptionKey::MaxCodes)
                        : "'" + Printable(d.maxCodesText, 40) + "' is not a valid integer value";
    d.notes = ExplainDescription(block, d, units);
    return d;
  }
  if (*maxCodes > static_cast<int>(layout::kMaxMaxCodes)) {
    d.failedChecks.push_back({CheckFailure::MaxCodesTooLarge});
  } else {
    d.settings.MaxCodes = static_cast<std::uint8_t>(*maxCodes);
  }

  if (auto failure = CheckRuleCount(d, d.settings)) d.failedChecks.push_back(*failure);

  // The rules are parsed only while every check so far has passed.
  if (d.failedChecks.empty()) {
    if (auto failure = ParseRules(d.ruleLines, d.settings.RuleTable)) {
      d.failedChecks.push_back(*failure);
    }
  }
  CheckTableLimits(d);
  Finish(d);
  d.notes = ExplainDescription(block, d, units);
  return d;
}

}  // namespace

Description ReadDescriptionFromUnits(const std::u16string_view units, const std::string& path,
                                     const TSourceSettings& earlier) {
  bool needsMore = false;
  return ReadFromHead(units, units.size(), path, earlier, needsMore);
}

Description ReadDescription(const std::string& path, const TSourceSettings& earlier) {
  // The description lies in the first few hundred units; a line begun there may run on,
  // and only then is the rest of the file read.
  constexpr std::size_t kHeadUnits = 1 << 16;
  try {
    const InputFile file = InputFile::Open(path);
    if (!file.regular()) {
      auto units = std::make_shared<const SourceUnits>(LoadSourceUnits(file));
      Description d = ReadDescriptionFromUnits(std::u16string_view(units->data(), units->size()),
                                               path, earlier);
      d.streamUnits = std::move(units);
      return d;
    }
    SourceHead head = LoadSourceHead(file, kHeadUnits);
    bool needsMore = false;
    Description d = ReadFromHead(std::u16string_view(head.units.data(), head.units.size()),
                                 head.totalUnits, path, earlier, needsMore);
    if (!needsMore) return d;
    head.units = LoadSourceUnits(file);
    return ReadDescriptionFromUnits(std::u16string_view(head.units.data(), head.units.size()), path,
                                    earlier);
  } catch (const Error& e) {
    Description d;
    d.sourcePath = path;
    d.settings = earlier;
    d.verdict = Verdict::IoError;
    d.message = e.what();
    return d;
  }
}

}  // namespace mbgen
