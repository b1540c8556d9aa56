#include "table/VerifyCodeTable.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "format/RuleLineFromRecord.h"
#include "source/KeySet.h"

namespace mbgen {
namespace {

namespace L = layout;
using u64 = std::uint64_t;

std::string Num(u64 value) {
  return std::to_string(value);
}

std::string Hex(u64 value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// A unit as a reader of the message sees it: 'a', or U+0000 for what does not print.
std::string Shown(char16_t unit) {
  if (unit > 0x20 && unit != 0x7F && (unit < 0xD800 || unit > 0xDFFF)) {
    return "'" + Utf8FromUtf16(std::u16string_view(&unit, 1)) + "'";
  }
  return "U+" + Hex(unit, 4).substr(2);
}

// A code or word on one line of the report, control units escaped.
std::string Shown(std::u16string_view text) {
  return Quoted(text);
}

const char* SectionName(std::uint32_t k) {
  static const char* const names[8] = {"",
                                       "the description",
                                       "the rules",
                                       "the character ranges",
                                       "the formation codes of a large source",
                                       "the formation codes of a small source",
                                       "the index",
                                       "the entries"};
  return names[k];
}

class Verifier {
 public:
  explicit Verifier(const CodeTableReader& file) : f_(file) {}

  CodeTableVerification run() {
    check();
    std::stable_sort(
        result_.problems.begin(), result_.problems.end(),
        [](const CodeTableProblem& a, const CodeTableProblem& b) { return a.offset < b.offset; });
    return std::move(result_);
  }

 private:
  void add(u64 offset, std::string message) {
    if (result_.problems.size() < CodeTableVerification::kMaxListed) {
      result_.problems.push_back({offset, std::move(message)});
    } else {
      ++result_.unlisted;
    }
  }

  void check() {
    const u64 size = f_.byteSize();
    if (!f_.head()) {
      add(size, "the file has " + Num(size) + " bytes; its header and description alone take " +
                    Num(L::kRulesOffset));
      return;
    }
    if (size % 2 != 0) {
      add(size - 1, "the file has an odd number of bytes (" + Num(size) +
                        "): a code-table file is a run of 16-bit units");
    }
    const CodeTableHead& h = *f_.head();
    checkHeader(h);
    if (!checkLimits(h)) return;  // the sections cannot be placed
    small_ = h.LayoutFlags == L::kLayoutSmall ||
             (h.LayoutFlags != L::kLayoutLarge && h.Sections[L::kSmallFormationSection].Size != 0);
    plan_ = L::PlanSections(h.RuleCount, h.MaxCodes, h.KeyCount, small_,
                            h.Sections[L::kEntrySection].Size);
    checkDescriptors(h);
    checkFileSize(h);
    checkKeys(h);
    checkRules(h);
    checkRanges();
    checkIndex(h);
  }

  void checkHeader(const CodeTableHead& h) {
    for (std::size_t v = 0; v < L::kSignature.size(); ++v) {
      if (h.Signature[v] != L::kSignature[v]) {
        add(4 * v, "signature value " + Num(v + 1) + " is " + Hex(h.Signature[v], 8) + ", not " +
                       Hex(L::kSignature[v], 8) + " (a code-table file begins with 95.0, 1, 2)");
        break;
      }
    }
    const std::uint32_t hasRules = h.RuleCount != 0 ? 1 : 0;
    if (h.HasRules != hasRules) {
      add(L::kHasRulesOffset, "HasRules is " + Num(h.HasRules) + ", not " + Num(hasRules) +
                                  " for RuleCount " + Num(h.RuleCount));
    }
    if (h.SectionCount != L::kSectionCount) {
      add(L::kSectionCountOffset, "SectionCount is " + Num(h.SectionCount) + ", not 7");
    }
  }

  bool checkLimits(const CodeTableHead& h) {
    bool placeable = true;
    if (h.MaxCodes > L::kMaxMaxCodes) {
      add(L::kMaxCodesOffset, "MaxCodes is " + Num(h.MaxCodes) + "; a code-table file has 0 to 12");
      placeable = false;
    }
    if (h.KeyCount > L::kMaxKeyCount) {
      add(L::kKeyCountOffset, "KeyCount is " + Num(h.KeyCount) + "; a code-table file has 0 to 48");
      placeable = false;
    }
    if (h.RuleCount > L::kMaxRuleCount) {
      add(L::kRuleCountOffset,
          "RuleCount is " + Num(h.RuleCount) + "; a code-table file has 0 to 6");
      placeable = false;
    }
    if (h.LayoutFlags != L::kLayoutSmall && h.LayoutFlags != L::kLayoutLarge) {
      add(L::kLayoutFlagsOffset, "LayoutFlags is " + Hex(h.LayoutFlags, 4) +
                                     ", neither 0x0201 (small source) nor 0x0301 (large source)");
    }
    if (!placeable) add(L::kHeaderSize, "the sections after the description cannot be placed");
    return placeable;
  }

  std::string expectedSizeReason(const CodeTableHead& h, std::uint32_t k) const {
    switch (k) {
      case L::kRuleSection:
        return "100 per rule, RuleCount " + Num(h.RuleCount);
      case L::kLargeFormationSection:
      case L::kSmallFormationSection:
        return std::string("57056 per unit of MaxCodes ") + Num(h.MaxCodes) + " in section " +
               (small_ ? "5" : "4") + ", 0 in section " + (small_ ? "4" : "5") +
               ", with LayoutFlags " + Hex(h.LayoutFlags, 4);
      case L::kIndexSection:
        return "132 + 8 × K × (K + 1), KeyCount " + Num(h.KeyCount);
      default:
        return "the same in every file";
    }
  }

  void checkDescriptors(const CodeTableHead& h) {
    u64 follows = L::kHeaderSize;
    for (std::uint32_t k = 1; k <= L::kSectionCount; ++k) {
      const L::SectionDescriptor& d = h.Sections[k];
      const u64 at = L::DescriptorOffset(k);
      const std::string section = "section " + Num(k) + " (" + SectionName(k) + "): ";
      if (d.Id != k) add(at, "descriptor " + Num(k) + ": Id is " + Num(d.Id) + ", not " + Num(k));
      if (d.Offset != follows) {
        add(at + 4, section + "Offset is " + Num(d.Offset) + "; " +
                        (k == 1 ? std::string("the first section begins after the header, at ")
                                : "it follows section " + Num(k - 1) + ", at ") +
                        Num(follows));
      }
      if (k < L::kEntrySection && d.Size != plan_[k].Size) {
        add(at + 8, section + "Size is " + Num(d.Size) + ", not " + Num(plan_[k].Size) + " (" +
                        expectedSizeReason(h, k) + ")");
      }
      const u64 sum = u64{d.Id} + d.Offset + d.Size;
      if (d.Sum != sum) {
        add(at + 12, "descriptor " + Num(k) + ": Sum is " + Num(d.Sum) +
                         ", not Id + Offset + Size = " + Num(sum));
      }
      follows = u64{d.Offset} + d.Size;
    }
    const L::SectionDescriptor& entries = h.Sections[L::kEntrySection];
    if (h.EntryCount == 0 && entries.Size != L::kEmptyEntrySectionSize) {
      add(L::DescriptorOffset(L::kEntrySection) + 8, "section 7 (the entries): Size is " +
                                                         Num(entries.Size) +
                                                         "; a file without entries declares 16");
    }
  }

  void checkFileSize(const CodeTableHead& h) {
    const L::SectionDescriptor& entries = h.Sections[L::kEntrySection];
    const u64 end = h.EntryCount == 0 ? u64{entries.Offset} : u64{entries.Offset} + entries.Size;
    const u64 size = f_.byteSize();
    if (size == end) return;
    const std::string where = h.EntryCount == 0
                                  ? "a file without entries ends at the Offset of section 7, "
                                  : "section 7 ends at ";
    if (size < end) {
      add(size, "the file ends at byte " + Num(size) + ", early: " + where + Num(end));
    } else {
      add(end, "the file goes on to byte " + Num(size) + ", past its end: " + where + Num(end));
    }
  }

  void checkKeys(const CodeTableHead& h) {
    for (std::uint32_t i = 1; i <= L::kKeyUnits; ++i) {
      const char16_t key = h.Keys[i];
      const u64 at = L::kKeysOffset + 2 * (i - 1);
      if (i > h.KeyCount) {
        if (key != 0) {
          add(at, "Keys holds " + Shown(key) + " at position " + Num(i) + ", after the " +
                      Num(h.KeyCount) + " keys; the rest are zero");
          return;
        }
      } else if (!IsKeyCharacter(key)) {
        add(at, "key " + Num(i) + " is " + Shown(key) + ", not one of the 47 key characters");
      } else if (i > 1 && key <= h.Keys[i - 1]) {
        add(at, "key " + Num(i) + " (" + Shown(key) + ") does not come after key " + Num(i - 1) +
                    " (" + Shown(h.Keys[i - 1]) + "): the keys stand in ascending order");
      }
    }
  }

  void checkRules(const CodeTableHead& h) {
    for (std::uint32_t i = 1; i <= h.RuleCount; ++i) {
      const u64 base = plan_[L::kRuleSection].Offset + u64{L::kRuleRecordSize} * (i - 1);
      if (!f_.holds(base, L::kRuleRecordSize)) {
        add(base, "rule record " + Num(i) + " runs past the end of the file");
        return;
      }
      RuleRecord record{};
      for (std::size_t w = 0; w < record.size(); ++w) record[w] = f_.u32(base + 4 * w);
      const auto line = RuleLineFromRecord(record);
      if (const auto* fault = std::get_if<RuleRecordFault>(&line)) {
        add(base + 4 * fault->word, "rule record " + Num(i) + " is no rule line: " + fault->reason);
      }
    }
  }

  void checkRanges() {
    const u64 base = plan_[L::kCharRangeSection].Offset;
    if (!f_.holds(base, L::kRangeSectionSize)) {
      add(base, "the character range table runs past the end of the file");
      return;
    }
    for (std::size_t v = 0; v < L::CharRangeTable.size(); ++v) {
      const std::uint32_t value = f_.u32(base + 4 * v);
      if (value != L::CharRangeTable[v]) {
        add(base + 4 * v, "the character range table differs from the fixed one at value " +
                              Num(v + 1) + ": " + Num(value) + ", not " +
                              Num(L::CharRangeTable[v]));
        return;
      }
    }
  }

  std::string bucketName(const CodeTableHead& h, std::uint32_t i, std::uint32_t j) const {
    auto key = [&](std::uint32_t k) {
      return k == 0 ? std::string("0") : Num(k) + " " + Shown(h.Keys[k]);
    };
    return "bucket (" + key(i) + ", " + key(j) + ")";
  }

  void checkIndex(const CodeTableHead& h) {
    const std::uint32_t K = h.KeyCount;
    const u64 base = plan_[L::kIndexSection].Offset;
    if (!f_.holds(base, L::IndexSectionSize(K))) {
      add(base, "the index (section 6) runs past the end of the file");
      return;
    }
    std::array<std::uint8_t, 128> expected{};
    for (std::uint32_t i = 1; i <= K; ++i) {
      if (h.Keys[i] < expected.size()) expected[h.Keys[i]] = static_cast<std::uint8_t>(i);
    }
    std::array<std::uint8_t, 128> keyMap{};
    for (std::size_t c = 0; c < keyMap.size(); ++c) keyMap[c] = f_.u8(base + L::kKeyMapOffset + c);
    for (std::size_t c = 0; c < keyMap.size(); ++c) {
      if (keyMap[c] != expected[c]) {
        add(base + L::kKeyMapOffset + c, "KeyMap gives " + Shown(static_cast<char16_t>(c)) +
                                             " the key index " + Num(keyMap[c]) +
                                             "; the keys give it " + Num(expected[c]));
        break;
      }
    }
    auto rowCell = [&](std::uint32_t i, std::uint32_t j) {
      return base + L::RowOffsetCell(K, i, j);
    };
    auto countCell = [&](std::uint32_t i, std::uint32_t j) {
      return base + L::BucketCountCell(K, i, j);
    };
    const std::uint32_t maxRowSize = f_.u32(base);

    if (h.EntryCount == 0) {
      if (maxRowSize != 0)
        add(base, "MaxRowSize is " + Num(maxRowSize) + " in a file without entries");
      for (u64 at = rowCell(1, 0); K != 0 && at < base + L::IndexSectionSize(K); at += 4) {
        if (f_.u32(at) != 0) {
          add(at, std::string(at < countCell(1, 0) ? "RowOffsets" : "BucketCounts") + " holds " +
                      Num(f_.u32(at)) + " in a file without entries");
          break;
        }
      }
      return;
    }
    if (K == 0) {
      add(L::kEntryCountOffset,
          "EntryCount is " + Num(h.EntryCount) + ", but without keys no entry has a row");
      return;
    }

    const u64 sectionSize = h.Sections[L::kEntrySection].Size;
    const u64 entries = plan_[L::kEntrySection].Offset;
    std::vector<u64> starts(K + 2, 0);
    bool rowsPlaced = true;
    for (std::uint32_t i = 1; i <= K; ++i) {
      starts[i] = f_.u32(rowCell(i, 0));
      if (i == 1 && starts[i] != 0) {
        add(rowCell(i, 0), "row 1 begins at " + Num(starts[i]) +
                               "; it begins at the start of the entry section, 0");
        rowsPlaced = false;
      } else if (i > 1 && starts[i] < starts[i - 1]) {
        add(rowCell(i, 0), "row " + Num(i) + " begins at " + Num(starts[i]) + ", before row " +
                               Num(i - 1) + " at " + Num(starts[i - 1]));
        rowsPlaced = false;
      } else if (starts[i] > sectionSize) {
        add(rowCell(i, 0), "row " + Num(i) + " begins at " + Num(starts[i]) +
                               ", past the end of the entry section (" + Num(sectionSize) +
                               " bytes)");
        rowsPlaced = false;
      }
    }
    if (!rowsPlaced) return;
    starts[K + 1] = sectionSize;

    u64 largest = 0;
    std::uint32_t largestRow = 1;
    for (std::uint32_t i = 1; i <= K; ++i) {
      if (starts[i + 1] - starts[i] > largest) {
        largest = starts[i + 1] - starts[i];
        largestRow = i;
      }
    }
    if (maxRowSize != largest) {
      add(base, "MaxRowSize is " + Num(maxRowSize) + "; the largest row, row " + Num(largestRow) +
                    ", has " + Num(largest) + " bytes");
    }

    const u64 fileEnd = 2 * (f_.byteSize() / 2);
    u64 total = 0;
    bool allWalked = true;
    for (std::uint32_t i = 1; i <= K; ++i) {
      const u64 rowSize = starts[i + 1] - starts[i];
      std::vector<u64> offsets(K + 2, 0);
      bool bucketsPlaced = true;
      for (std::uint32_t j = 1; j <= K && bucketsPlaced; ++j) {
        offsets[j] = f_.u32(rowCell(i, j));
        if (offsets[j] < offsets[j - 1]) {
          add(rowCell(i, j), bucketName(h, i, j) + " begins at " + Num(offsets[j]) +
                                 " in its row, before the bucket ahead of it at " +
                                 Num(offsets[j - 1]));
          bucketsPlaced = false;
        } else if (offsets[j] > rowSize) {
          add(rowCell(i, j), bucketName(h, i, j) + " begins at " + Num(offsets[j]) +
                                 ", past the end of its row (" + Num(rowSize) + " bytes)");
          bucketsPlaced = false;
        }
      }
      if (!bucketsPlaced) {
        allWalked = false;
        continue;
      }
      offsets[K + 1] = rowSize;
      u64 inRow = 0;
      for (std::uint32_t j = 0; j <= K; ++j) {
        const u64 begin = entries + starts[i] + offsets[j];
        const u64 end = entries + starts[i] + offsets[j + 1];
        u64 count = 0;
        for (u64 at = begin; at < end;) {
          const std::optional<CodeTableEntry> entry = f_.entryAt(at, end);
          if (!entry) {
            add(at, "the entry record at byte " + Num(at) + " runs past the end of " +
                        (end > fileEnd ? std::string("the file")
                                       : bucketName(h, i, j) + ", at byte " + Num(end)));
            allWalked = false;
            break;
          }
          checkEntry(h, keyMap, *entry, i, j);
          ++count;
          at += entry->size();
        }
        if (j != 0) {
          const std::uint32_t declared = f_.u32(countCell(i, j));
          if (declared != count) {
            add(countCell(i, j), "BucketCounts[" + Num(i) + "][" + Num(j) + "] is " +
                                     Num(declared) + "; " + bucketName(h, i, j) + " holds " +
                                     Num(count) + " entries");
          }
        }
        inRow += count;
      }
      const std::uint32_t declared = f_.u32(countCell(i, 0));
      if (declared != inRow) {
        add(countCell(i, 0), "BucketCounts[" + Num(i) + "][0] is " + Num(declared) + "; row " +
                                 Num(i) + " holds " + Num(inRow) + " entries");
      }
      total += inRow;
    }
    if (allWalked && total != h.EntryCount) {
      add(L::kEntryCountOffset, "EntryCount is " + Num(h.EntryCount) +
                                    "; the rows of the entry section hold " + Num(total) +
                                    " records");
    }
  }

  void checkEntry(const CodeTableHead& h, const std::array<std::uint8_t, 128>& keyMap,
                  const CodeTableEntry& entry, std::uint32_t i, std::uint32_t j) {
    auto what = [&] {
      return "the entry " + Shown(entry.word) + " with the code " + Shown(entry.code) +
             " at byte " + Num(entry.offset);
    };
    if (entry.word.empty())
      add(entry.offset, "the entry record at byte " + Num(entry.offset) + " has no word");
    if (entry.code.empty()) {
      add(entry.offset, "the entry record at byte " + Num(entry.offset) + " has no code");
      return;
    }
    const std::uint32_t first = L::KeyIndexOf(keyMap, entry.code[0]);
    const std::uint32_t second = entry.code.size() > 1 ? L::KeyIndexOf(keyMap, entry.code[1]) : 0;
    if (first == 0 || first > h.KeyCount) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + ", but its first unit " +
                            Shown(entry.code[0]) + " is not a key");
    } else if (second > h.KeyCount) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + ", but its second unit " +
                            Shown(entry.code[1]) + " has a key index beyond KeyCount");
    } else if (first != i || second != j) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + "; its code puts it in " +
                            bucketName(h, first, second));
    }
  }

  const CodeTableReader& f_;
  CodeTableVerification result_;
  bool small_ = false;
  std::array<L::SectionPlan, 8> plan_{};
};

}  // namespace

CodeTableVerification VerifyCodeTable(const CodeTableReader& file) {
  return Verifier(file).run();
}

}  // namespace mbgen
