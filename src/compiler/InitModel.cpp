/*
 * Brings a model to the state a scan starts from: it checks the settings, sizes and zeroes the
 * tables, lays out the sections and copies in what the settings already fix. Most tables count
 * from 1, so they are one element larger than their contents and the loops shift the index. The
 * entry buckets start empty, and whether the source is sorted decides only if a pending list
 * exists.
 */
#include "compiler/InitModel.h"

#include <string>

#include "base/Error.h"

namespace mbgen {

void InitModel(Tmbstruct& model, const TSourceSettings& settings, std::u16string_view name,
               std::u16string_view wildcard, bool sorted) {
  namespace L = layout;
  const std::uint32_t R = settings.RuleCount;
  const std::uint32_t M = settings.MaxCodes;
  const std::uint32_t K = settings.KeyCount;
  // These checks all come before the first write to the model, so settings refused here leave it
  // as it was.
  if (name.size() > L::kNameUnits) {
    throw Error("the name (Name=) has " + std::to_string(name.size()) +
                " characters; a code-table file holds at most " + std::to_string(L::kNameUnits));
  }
  if (wildcard.empty()) throw Error("the wildcard key (WildChar=) is empty");
  if (K > L::kMaxKeyCount) throw Error("more than " + std::to_string(L::kMaxKeyCount) + " keys");
  if (M > L::kMaxMaxCodes) {
    throw Error("a maximum code length above " + std::to_string(L::kMaxMaxCodes));
  }
  if (R > L::kMaxRuleCount) throw Error("more than " + std::to_string(L::kMaxRuleCount) + " rules");

  model.RuleRows.assign(R + 1, {});
  model.MaxCodes = static_cast<std::uint16_t>(M);
  model.KeyCount = static_cast<std::uint16_t>(K);
  model.FormationCodes.assign(std::size_t{L::kSlotCount + 1} * (M + 1), 0);
  // Two columns more than keys: column 0 and column K + 1 frame the K + 1 buckets of a row, which
  // number only 0 to K.
  model.RowOffsets.assign(std::size_t{K + 1} * (K + 2), 0);
  model.BucketCounts.assign(std::size_t{K + 1} * (K + 1), 0);
  model.BucketData.assign(std::size_t{K + 1} * (K + 1), {});
  model.BucketRoom.reset();

  model.Signature = L::kSignature;
  model.HasRules = R != 0 ? 1 : 0;
  model.SectionCount = L::kSectionCount;
  model.ImeName.fill(0);
  // Unit 0 stays zero; the name begins at unit 1.
  for (std::size_t i = 0; i < name.size(); ++i) model.ImeName[i + 1] = name[i];
  model.EntryCount = 0;

  // The sections follow one another from the end of the header; the entry section keeps
  // its provisional size until the scanner has filed an entry.
  const auto plan = L::PlanSections(R, M, K, settings.SmallSource, L::kEmptyEntrySectionSize);
  for (std::uint32_t k = 1; k <= L::kSectionCount; ++k) {
    L::SectionDescriptor& d = model.Sections[k];
    d.Id = k;
    d.Offset = static_cast<std::uint32_t>(plan[k].Offset);  // below 1 MB for valid R, M, K
    d.Size = static_cast<std::uint32_t>(plan[k].Size);
    d.Sum = d.Id + d.Offset + d.Size;
  }

  model.Keys.fill(0);
  for (std::uint32_t i = 1; i <= K; ++i) model.Keys[i] = settings.KeyChars[i];
  model.LayoutFlags = settings.SmallSource ? L::kLayoutSmall : L::kLayoutLarge;
  // The wildcard's first unit, kept whole so that a non-ASCII key is not cut to a byte.
  model.WildChar = wildcard[0];
  model.RuleCount = static_cast<std::uint16_t>(R);
  for (std::uint32_t i = 1; i <= R; ++i) {
    const RuleRecord& record = settings.RuleTable[i - 1];
    for (std::size_t w = 0; w < record.size(); ++w) {
      // Low half first: 0x00054E00 as word 0 puts 0x4E00 at index 1 and 0x0005 at index 2.
      model.RuleRows[i][2 * w + 1] = static_cast<std::uint16_t>(record[w] & 0xFFFF);
      model.RuleRows[i][2 * w + 2] = static_cast<std::uint16_t>(record[w] >> 16);
    }
  }
  for (std::size_t i = 1; i <= L::CharRangeTable.size(); ++i) {
    model.RangeTable[2 * i - 1] = static_cast<std::uint16_t>(L::CharRangeTable[i - 1] & 0xFFFF);
    model.RangeTable[2 * i] = static_cast<std::uint16_t>(L::CharRangeTable[i - 1] >> 16);
  }
  model.MaxRowSize = 0;
  model.KeyMap = settings.KeyIndexMap;
  if (sorted) {
    model.PendingList.reset();
  } else {
    // A fresh list, so that entries logged in an earlier use of the model do not shift the
    // numbering.
    model.PendingList.emplace();
  }
}

}  // namespace mbgen
