/*
 * Checks a code-table file against the rules of its format and gathers the departures it finds,
 * each as a byte offset with a message. The header comes first, since its counts decide where the
 * sections lie; if those counts are out of range, checking ends there. Otherwise the descriptors,
 * file size, keys, rules, ranges and index follow, and the index leads down through rows and
 * buckets to the single entry records. The checks share the section plan and the problem list, and
 * a check that cannot go on gives up only its own part.
 */
#include "table/VerifyCodeTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "base/Printable.h"
#include "format/BucketOfCode.h"
#include "format/RuleLineFromRecord.h"
#include "source/KeySet.h"

namespace mbgen {
namespace {

namespace L = layout;
using u64 = std::uint64_t;

std::string Num(u64 value) {
  return std::to_string(value);
}

// `digits` is the least width, filled with zeros: Hex(0x1A, 4) gives 0x001A. A 64-bit value has at
// most 16 digits, so 24 characters hold the prefix, the digits and the closing zero at the widths
// used here, 4 and 8.
std::string Hex(u64 value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

using KeyMap = std::array<std::uint8_t, L::kKeyMapSize>;

// Sections are numbered from 1, so place 0 is only a filler. `k` must not exceed 7, as the array
// is read without a bounds check.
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

// Serves for one run: run() moves the result out at the end. It keeps a reference to the reader,
// which must outlive it.
class Verifier {
 public:
  explicit Verifier(const CodeTableReader& file) : f_(file) {}

  CodeTableVerification run() {
    check();
    // add() trims only when the list reaches twice the limit, so this last call sorts what remains
    // and cuts it to the limit.
    keepFirstListed();
    return std::move(result_);
  }

 private:
  // The checks do not run in the order of the file (EntryCount, in the header, is known
  // only once every row is walked), so the list keeps the problems nearest the start of
  // the file, not the first found. It holds at most twice the listed number meanwhile.
  void add(u64 offset, std::string message) {
    result_.problems.push_back({offset, std::move(message)});
    // A problem dropped here already has kMaxListed others ahead of it, so no later find could
    // bring it back into the list. Waiting for twice the limit avoids a sort at each addition.
    if (result_.problems.size() == 2 * CodeTableVerification::kMaxListed) keepFirstListed();
  }

  // Sorts the problems by offset (those at one byte in the order they were found) and
  // counts those after the first kMaxListed as unlisted.
  void keepFirstListed() {
    std::vector<CodeTableProblem>& problems = result_.problems;
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const CodeTableProblem& a, const CodeTableProblem& b) { return a.offset < b.offset; });
    if (problems.size() > CodeTableVerification::kMaxListed) {
      // Added to, not assigned, because the list can be cut several times in one run.
      result_.unlisted += problems.size() - CodeTableVerification::kMaxListed;
      problems.resize(CodeTableVerification::kMaxListed);
    }
  }

  void check() {
    const u64 size = f_.byteSize();
    // Without a header there is nothing to read the other checks from. The problem is placed at
    // the end of the file, where the missing bytes would begin.
    if (!f_.head()) {
      add(size, "the file has " + Num(size) + " bytes; its header and description alone take " +
                    Num(L::kRulesOffset));
      return;
    }
    // The offset is that of the single byte left over after the last full unit. Checking goes on,
    // since the sections before it can still be read.
    if (size % 2 != 0) {
      add(size - 1, "the file has an odd number of bytes (" + Num(size) +
                        "): a code-table file is a run of 16-bit units");
    }
    const CodeTableHead& h = *f_.head();
    checkHeader(h);
    if (!checkLimits(h)) return;  // the sections cannot be placed
    // LayoutFlags decides when it holds one of its two values. With any other value, a nonzero
    // Size in the small formation section is taken as the sign of a small source, so that the
    // sections can still be placed.
    small_ = h.LayoutFlags == L::kLayoutSmall ||
             (h.LayoutFlags != L::kLayoutLarge && h.Sections[L::kSmallFormationSection].Size != 0);
    // The later checks find the rules, ranges, index and entries through this plan and not through
    // the declared Offsets, so a wrong Offset in a descriptor does not mislead them. The entry
    // section has no size that follows from the counts, so its declared Size is passed in.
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
    // Each signature value takes four bytes from the start of the file, so the third lies at byte
    // 8. Only the first difference is reported.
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
      add(L::kSectionCountOffset,
          "SectionCount is " + Num(h.SectionCount) + ", not " + Num(L::kSectionCount));
    }
  }

  // Goes through all the limits before it answers, so that one run reports each count that is too
  // large. They must hold before the plan is made, and the KeyCount limit also keeps later reads
  // of Keys inside the array. A wrong LayoutFlags is reported but leaves the file placeable,
  // because check() has another way to choose the layout.
  bool checkLimits(const CodeTableHead& h) {
    bool placeable = true;
    if (h.MaxCodes > L::kMaxMaxCodes) {
      add(L::kMaxCodesOffset, "MaxCodes is " + Num(h.MaxCodes) + "; a code-table file has 0 to " +
                                  Num(L::kMaxMaxCodes));
      placeable = false;
    }
    if (h.KeyCount > L::kMaxKeyCount) {
      add(L::kKeyCountOffset, "KeyCount is " + Num(h.KeyCount) + "; a code-table file has 0 to " +
                                  Num(L::kMaxKeyCount));
      placeable = false;
    }
    if (h.RuleCount > L::kMaxRuleCount) {
      add(L::kRuleCountOffset, "RuleCount is " + Num(h.RuleCount) +
                                   "; a code-table file has 0 to " + Num(L::kMaxRuleCount));
      placeable = false;
    }
    if (h.LayoutFlags != L::kLayoutSmall && h.LayoutFlags != L::kLayoutLarge) {
      add(L::kLayoutFlagsOffset, "LayoutFlags is " + Hex(h.LayoutFlags, 4) + ", neither " +
                                     Hex(L::kLayoutSmall, 4) + " (small source) nor " +
                                     Hex(L::kLayoutLarge, 4) + " (large source)");
    }
    if (!placeable) add(L::kHeaderSize, "the sections after the description cannot be placed");
    return placeable;
  }

  // The formation codes stand in one of two sections, chosen by the layout; the other one has size
  // 0.
  std::uint32_t formationSection() const {
    return small_ ? L::kSmallFormationSection : L::kLargeFormationSection;
  }
  std::uint32_t unusedFormationSection() const {
    return small_ ? L::kLargeFormationSection : L::kSmallFormationSection;
  }

  std::string expectedSizeReason(const CodeTableHead& h, std::uint32_t k) const {
    switch (k) {
      case L::kRuleSection:
        return Num(L::kRuleRecordSize) + " per rule, RuleCount " + Num(h.RuleCount);
      case L::kLargeFormationSection:
      case L::kSmallFormationSection:
        return Num(L::kFormationBytesPerCode) + " per unit of MaxCodes " + Num(h.MaxCodes) +
               " in section " + Num(formationSection()) + ", 0 in section " +
               Num(unusedFormationSection()) + ", with LayoutFlags " + Hex(h.LayoutFlags, 4);
      case L::kIndexSection:
        // The factor 8 is two tables, RowOffsets and BucketCounts, of four-byte cells, with K rows
        // of K + 1 cells each. For 25 keys they take 8 × 25 × 26 = 5200 bytes after the head.
        return Num(L::kIndexHeadSize) + " + 8 × K × (K + 1), KeyCount " + Num(h.KeyCount);
      default:
        return "the same in every file";
    }
  }

  void checkDescriptors(const CodeTableHead& h) {
    // The Offset expected next, carried on from the declared Offset and Size of the section
    // before. A section declared at 100 with 50 bytes puts the next at 150, even if 100 was itself
    // wrong, so a shifted run of sections is reported only where the shift begins.
    u64 follows = L::kHeaderSize;
    for (std::uint32_t k = 1; k <= L::kSectionCount; ++k) {
      const L::SectionDescriptor& d = h.Sections[k];
      // Id, Offset, Size and Sum follow one another in four bytes each, hence the steps of 4, 8
      // and 12 from here in the problems below.
      const u64 at = L::DescriptorOffset(k);
      const std::string section = "section " + Num(k) + " (" + SectionName(k) + "): ";
      if (d.Id != k) add(at, "descriptor " + Num(k) + ": Id is " + Num(d.Id) + ", not " + Num(k));
      if (d.Offset != follows) {
        add(at + 4, section + "Offset is " + Num(d.Offset) + "; " +
                        (k == 1 ? std::string("the first section begins after the header, at ")
                                : "it follows section " + Num(k - 1) + ", at ") +
                        Num(follows));
      }
      // The entry section is left out because its planned size came from this same descriptor, so
      // a comparison would prove nothing.
      if (k < L::kEntrySection && d.Size != plan_[k].Size) {
        add(at + 8, section + "Size is " + Num(d.Size) + ", not " + Num(plan_[k].Size) + " (" +
                        expectedSizeReason(h, k) + ")");
      }
      // Added in 64 bits so that large values cannot wrap round and match by chance. Id 2, Offset
      // 100 and Size 30 need the Sum 132.
      const u64 sum = u64{d.Id} + d.Offset + d.Size;
      if (d.Sum != sum) {
        add(at + 12, "descriptor " + Num(k) + ": Sum is " + Num(d.Sum) +
                         ", not Id + Offset + Size = " + Num(sum));
      }
      follows = u64{d.Offset} + d.Size;
    }
    const L::SectionDescriptor& entries = h.Sections[L::kEntrySection];
    if (h.EntryCount == 0 && entries.Size != L::kEmptyEntrySectionSize) {
      add(L::DescriptorOffset(L::kEntrySection) + 8,
          "section 7 (the entries): Size is " + Num(entries.Size) +
              "; a file without entries declares " + Num(L::kEmptyEntrySectionSize));
    }
  }

  void checkFileSize(const CodeTableHead& h) {
    const L::SectionDescriptor& entries = h.Sections[L::kEntrySection];
    // Without entries the declared Size of section 7 is a fixed value that stands for no bytes in
    // the file, so the file ends where that section would begin.
    const u64 end = h.EntryCount == 0 ? u64{entries.Offset} : u64{entries.Offset} + entries.Size;
    const u64 size = f_.byteSize();
    if (size == end) return;
    const std::string where = h.EntryCount == 0
                                  ? "a file without entries ends at the Offset of section 7, "
                                  : "section 7 ends at ";
    // A short file is reported at its last byte's end, a long one at the first byte too many.
    if (size < end) {
      add(size, "the file ends at byte " + Num(size) + ", early: " + where + Num(end));
    } else {
      add(end, "the file goes on to byte " + Num(size) + ", past its end: " + where + Num(end));
    }
  }

  // Runs over the whole Keys array, not just KeyCount, because the places after the last key must
  // be zero. Keys counts from 1 and each key takes two bytes, so key 3 lies 4 bytes after
  // kKeysOffset. One stray unit after the keys ends the check.
  void checkKeys(const CodeTableHead& h) {
    for (std::uint32_t i = 1; i <= L::kMaxKeyCount; ++i) {
      const char16_t key = h.Keys[i];
      const u64 at = L::kKeysOffset + 2 * (i - 1);
      if (i > h.KeyCount) {
        if (key != 0) {
          add(at, "Keys holds " + Quoted(key) + " at position " + Num(i) + ", after the " +
                      Num(h.KeyCount) + " keys; the rest are zero");
          return;
        }
      } else if (!IsKeyCharacter(key)) {
        add(at, "key " + Num(i) + " is " + Quoted(key) + ", not one of the 47 key characters");
      } else if (i > 1 && key <= h.Keys[i - 1]) {
        add(at, "key " + Num(i) + " (" + Quoted(key) + ") does not come after key " + Num(i - 1) +
                    " (" + Quoted(h.Keys[i - 1]) + "): the keys stand in ascending order");
      }
    }
  }

  void checkRules(const CodeTableHead& h) {
    for (std::uint32_t i = 1; i <= h.RuleCount; ++i) {
      const u64 base = plan_[L::kRuleSection].Offset + u64{L::kRuleRecordSize} * (i - 1);
      // The record must lie inside the file before it is read. Once one does not, those after it
      // lie further on still, so the check ends.
      if (!f_.holds(base, L::kRuleRecordSize)) {
        add(base, "rule record " + Num(i) + " runs past the end of the file");
        return;
      }
      const auto line = RuleLineFromRecord(f_.ruleRecordAt(base));
      // A record is sound if a rule line can be rebuilt from it. The fault names a four-byte word
      // counted from 0, so word 3 is reported 12 bytes into the record.
      if (const auto* fault = std::get_if<RuleRecordFault>(&line)) {
        add(base + u64{4} * fault->word,
            "rule record " + Num(i) + " is no rule line: " + fault->reason);
      }
    }
  }

  void checkRanges() {
    const u64 base = plan_[L::kCharRangeSection].Offset;
    if (!f_.holds(base, L::kRangeSectionSize)) {
      add(base, "the character range table runs past the end of the file");
      return;
    }
    // The table is the same in every file, so it is compared value by value with the fixed one.
    // The first difference ends the check, which keeps a damaged table from filling the list.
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
    // Index 0 is no key, so it is shown as a bare number without a character.
    auto key = [&](std::uint32_t k) {
      return k == 0 ? std::string("0") : Num(k) + " " + Quoted(h.Keys[k]);
    };
    return "bucket (" + key(i) + ", " + key(j) + ")";
  }

  // The index: its key map, then either the empty index of a file without entries or the
  // rows and buckets walked record by record.
  void checkIndex(const CodeTableHead& h) {
    const std::uint32_t K = h.KeyCount;
    index_ = plan_[L::kIndexSection].Offset;
    // This covers the key map and both tables for K keys. The checks below read their cells
    // without a test of their own and rely on it.
    if (!f_.holds(index_, L::IndexSectionSize(K))) {
      add(index_, "the index (section 6) runs past the end of the file");
      return;
    }
    const KeyMap keyMap = checkKeyMap(h);
    if (h.EntryCount == 0) {
      checkEmptyIndex(h);
      return;
    }
    // Rows belong to keys, so with none there is no row to walk, and the count itself is the
    // problem.
    if (K == 0) {
      add(L::kEntryCountOffset,
          "EntryCount is " + Num(h.EntryCount) + ", but without keys no entry has a row");
      return;
    }
    const std::optional<std::vector<u64>> starts = checkRowStarts(h);
    if (!starts) return;
    checkMaxRowSize(h, *starts);
    u64 total = 0;
    bool allWalked = true;
    for (std::uint32_t i = 1; i <= K; ++i) {
      const std::optional<u64> inRow = checkRow(h, keyMap, i, *starts);
      // A row that cannot be walked to its end does not stop the others, but it leaves the total
      // incomplete. EntryCount is then not compared, as the difference would say nothing about the
      // header.
      if (!inRow) {
        allWalked = false;
        continue;
      }
      total += *inRow;
    }
    if (allWalked) checkEntryCount(h, total);
  }

  // EntryCount is the number of records the rows hold.
  void checkEntryCount(const CodeTableHead& h, u64 total) {
    if (total != h.EntryCount) {
      add(L::kEntryCountOffset, "EntryCount is " + Num(h.EntryCount) +
                                    "; the rows of the entry section hold " + Num(total) +
                                    " records");
    }
  }

  // Rows count from 1 and columns from 0. Column 0 is special in both tables: in RowOffsets it
  // holds where the row begins in the entry section, in BucketCounts the number of entries in the
  // whole row. The other columns belong to the buckets of the same number.
  u64 rowCell(std::uint32_t K, std::uint32_t i, std::uint32_t j) const {
    return index_ + L::RowOffsetCell(K, i, j);
  }
  u64 countCell(std::uint32_t K, std::uint32_t i, std::uint32_t j) const {
    return index_ + L::BucketCountCell(K, i, j);
  }

  // The key map gives each key character its place among the keys, and 0 to the rest.
  KeyMap checkKeyMap(const CodeTableHead& h) {
    KeyMap expected{};
    for (std::uint32_t i = 1; i <= h.KeyCount; ++i) {
      // A key may already have been reported as no key character, and could then lie outside the
      // map; the test keeps the write inside the array. If a key stands twice, its later place
      // counts.
      if (h.Keys[i] < expected.size()) expected[h.Keys[i]] = static_cast<std::uint8_t>(i);
    }
    const KeyMap keyMap = f_.keyMapAt(index_);
    for (std::size_t c = 0; c < keyMap.size(); ++c) {
      if (keyMap[c] != expected[c]) {
        add(index_ + L::kKeyMapOffset + c, "KeyMap gives " + Quoted(static_cast<char16_t>(c)) +
                                               " the key index " + Num(keyMap[c]) +
                                               "; the keys give it " + Num(expected[c]));
        break;
      }
    }
    // Returns the map as the file has it, even if it differs from the expected one, so entries are
    // judged by the index their own file gives.
    return keyMap;
  }

  // A file without entries has MaxRowSize 0 and both tables zero.
  void checkEmptyIndex(const CodeTableHead& h) {
    const std::uint32_t K = h.KeyCount;
    const std::uint32_t maxRowSize = f_.u32(index_);
    if (maxRowSize != 0)
      add(index_, "MaxRowSize is " + Num(maxRowSize) + " in a file without entries");
    // RowOffsets and BucketCounts lie one after the other up to the end of the index, so a single
    // loop covers both, and the first BucketCounts cell tells which table a position is in. With
    // no keys there are no cells to read.
    for (u64 at = rowCell(K, 1, 0); K != 0 && at < index_ + L::IndexSectionSize(K); at += 4) {
      if (f_.u32(at) != 0) {
        add(at, std::string(at < countCell(K, 1, 0) ? "RowOffsets" : "BucketCounts") + " holds " +
                    Num(f_.u32(at)) + " in a file without entries");
        break;
      }
    }
  }

  // Where RowOffsets begins each row: row 1 at 0, the others in order inside the entry
  // section. Entries 1..K, and K + 1 for the end of the section; none when a row is
  // misplaced.
  std::optional<std::vector<u64>> checkRowStarts(const CodeTableHead& h) {
    const std::uint32_t K = h.KeyCount;
    const u64 sectionSize = h.Sections[L::kEntrySection].Size;
    std::vector<u64> starts(K + 2, 0);
    bool rowsPlaced = true;
    // Equal starts are allowed and mean an empty row. With starts 0, 40, 40 and a section of 90
    // bytes, the rows have 40, 0 and 50 bytes. A misplaced row does not end the loop, so others
    // are reported as well.
    for (std::uint32_t i = 1; i <= K; ++i) {
      starts[i] = f_.u32(rowCell(K, i, 0));
      if (i == 1 && starts[i] != 0) {
        add(rowCell(K, i, 0), "row 1 begins at " + Num(starts[i]) +
                                  "; it begins at the start of the entry section, 0");
        rowsPlaced = false;
      } else if (i > 1 && starts[i] < starts[i - 1]) {
        add(rowCell(K, i, 0), "row " + Num(i) + " begins at " + Num(starts[i]) + ", before row " +
                                  Num(i - 1) + " at " + Num(starts[i - 1]));
        rowsPlaced = false;
      } else if (starts[i] > sectionSize) {
        add(rowCell(K, i, 0), "row " + Num(i) + " begins at " + Num(starts[i]) +
                                  ", past the end of the entry section (" + Num(sectionSize) +
                                  " bytes)");
        rowsPlaced = false;
      }
    }
    if (!rowsPlaced) return std::nullopt;
    // The extra element lets the size of any row, the last included, be taken as starts[i + 1] -
    // starts[i].
    starts[K + 1] = sectionSize;
    return starts;
  }

  // MaxRowSize is the size of the largest row.
  void checkMaxRowSize(const CodeTableHead& h, const std::vector<u64>& starts) {
    u64 largest = 0;
    std::uint32_t largestRow = 1;
    for (std::uint32_t i = 1; i <= h.KeyCount; ++i) {
      // The starts are known to ascend here, so the subtraction cannot go below zero. Of rows
      // equal in size the first is named, and row 1 if all are empty.
      if (starts[i + 1] - starts[i] > largest) {
        largest = starts[i + 1] - starts[i];
        largestRow = i;
      }
    }
    const std::uint32_t maxRowSize = f_.u32(index_);
    if (maxRowSize != largest) {
      add(index_, "MaxRowSize is " + Num(maxRowSize) + "; the largest row, row " + Num(largestRow) +
                      ", has " + Num(largest) + " bytes");
    }
  }

  // Row i: its buckets where RowOffsets puts them, each walked and counted against
  // BucketCounts. The records the row holds; none when its buckets cannot be placed or a
  // record runs past its bucket.
  std::optional<u64> checkRow(const CodeTableHead& h, const KeyMap& keyMap, std::uint32_t i,
                              const std::vector<u64>& starts) {
    const std::uint32_t K = h.KeyCount;
    const u64 rowSize = starts[i + 1] - starts[i];
    const std::optional<std::vector<u64>> offsets = checkBucketStarts(h, i, rowSize);
    if (!offsets) return std::nullopt;
    // Row starts count from the entry section and bucket starts from their row, so both are added
    // to reach a place in the file.
    const u64 row = plan_[L::kEntrySection].Offset + starts[i];
    u64 inRow = 0;
    bool walked = true;
    for (std::uint32_t j = 0; j <= K; ++j) {
      const u64 count =
          walkBucket(h, keyMap, i, j, row + (*offsets)[j], row + (*offsets)[j + 1], walked);
      // Bucket 0 has no count cell of its own, since column 0 holds the row total. With 2 entries
      // in bucket 0 and 3 in bucket 1, the only other bucket, column 1 holds 3 and column 0 holds
      // 5.
      if (j != 0) checkBucketCount(h, i, j, count);
      inRow += count;
    }
    const std::uint32_t declared = f_.u32(countCell(K, i, 0));
    if (declared != inRow) {
      add(countCell(K, i, 0), "BucketCounts[" + Num(i) + "][0] is " + Num(declared) + "; row " +
                                  Num(i) + " holds " + Num(inRow) + " entries");
    }
    // The counts above are still compared after a broken record, but the row's number is withheld
    // so that it does not enter the total.
    if (!walked) return std::nullopt;
    return inRow;
  }

  // Where RowOffsets begins the buckets of row i: in order, inside the row. Entries 0..K,
  // and K + 1 for the end of the row; none when a bucket is misplaced.
  std::optional<std::vector<u64>> checkBucketStarts(const CodeTableHead& h, std::uint32_t i,
                                                    u64 rowSize) {
    const std::uint32_t K = h.KeyCount;
    // Element 0 stays 0 because bucket 0 begins with its row; column 0 of the table gives the
    // place of the row instead and must not be read as a bucket start.
    std::vector<u64> offsets(K + 2, 0);
    for (std::uint32_t j = 1; j <= K; ++j) {
      offsets[j] = f_.u32(rowCell(K, i, j));
      if (offsets[j] < offsets[j - 1]) {
        add(rowCell(K, i, j), bucketName(h, i, j) + " begins at " + Num(offsets[j]) +
                                  " in its row, before the bucket ahead of it at " +
                                  Num(offsets[j - 1]));
        // Unlike the row check, this stops at the first misplaced bucket, as the later starts are
        // measured against it.
        return std::nullopt;
      }
      if (offsets[j] > rowSize) {
        add(rowCell(K, i, j), bucketName(h, i, j) + " begins at " + Num(offsets[j]) +
                                  ", past the end of its row (" + Num(rowSize) + " bytes)");
        return std::nullopt;
      }
    }
    offsets[K + 1] = rowSize;
    return offsets;
  }

  // The records of bucket (i, j), the bytes [begin, end): each checked against the bucket.
  // The number read; `walked` turns false when a record runs past the bucket.
  u64 walkBucket(const CodeTableHead& h, const KeyMap& keyMap, std::uint32_t i, std::uint32_t j,
                 u64 begin, u64 end, bool& walked) {
    // Rounded down to whole 16-bit units, so a file of 101 bytes ends at 100 here. It serves to
    // tell in the message whether the file or just the bucket is too short.
    const u64 fileEnd = 2 * (f_.byteSize() / 2);
    u64 count = 0;
    // Records follow one another without gaps, so the size of each gives the start of the next.
    // After one that does not fit, the next start is unknown and the walk of this bucket ends.
    for (u64 at = begin; at < end;) {
      const std::optional<CodeTableEntry> entry = f_.entryAt(at, end);
      if (!entry) {
        add(at, "the entry record at byte " + Num(at) + " runs past the end of " +
                    (end > fileEnd ? std::string("the file")
                                   : bucketName(h, i, j) + ", at byte " + Num(end)));
        walked = false;
        break;
      }
      checkEntry(h, keyMap, *entry, i, j);
      ++count;
      at += entry->size();
    }
    return count;
  }

  void checkBucketCount(const CodeTableHead& h, std::uint32_t i, std::uint32_t j, u64 count) {
    const u64 cell = countCell(h.KeyCount, i, j);
    const std::uint32_t declared = f_.u32(cell);
    if (declared != count) {
      add(cell, "BucketCounts[" + Num(i) + "][" + Num(j) + "] is " + Num(declared) + "; " +
                    bucketName(h, i, j) + " holds " + Num(count) + " entries");
    }
  }

  // One record: it has a word and a code, and its code puts it in the bucket it stands in.
  void checkEntry(const CodeTableHead& h, const KeyMap& keyMap, const CodeTableEntry& entry,
                  std::uint32_t i, std::uint32_t j) {
    // A lambda, so that the text is built only when there is a problem to report and not for each
    // sound record.
    auto what = [&] {
      return "the entry " + Quoted(entry.word) + " with the code " + Quoted(entry.code) +
             " at byte " + Num(entry.offset);
    };
    if (entry.word.empty())
      add(entry.offset, "the entry record at byte " + Num(entry.offset) + " has no word");
    // A missing word leaves the code to be checked, but a missing code ends the check, since there
    // is no first unit to find a bucket by.
    if (entry.code.empty()) {
      add(entry.offset, "the entry record at byte " + Num(entry.offset) + " has no code");
      return;
    }
    // Works out the bucket from the code and compares it with the one being walked. If the first
    // two units have key indexes 1 and 2, the entry belongs in bucket (1, 2). After a key fault
    // there is no bucket to compare, so the faults are handled first.
    const L::CodeBucket bucket = L::BucketOfCode(keyMap, h.KeyCount, entry.code);
    if (bucket.fault == L::KeyFault::FirstUnit) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + ", but its first unit " +
                            Quoted(entry.code[0]) + " is not a key");
    } else if (bucket.fault == L::KeyFault::SecondUnit) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + ", but its second unit " +
                            Quoted(entry.code[1]) + " has a key index beyond KeyCount");
    } else if (bucket.first != i || bucket.second != j) {
      add(entry.offset, what() + " stands in " + bucketName(h, i, j) + "; its code puts it in " +
                            bucketName(h, bucket.first, bucket.second));
    }
  }

  const CodeTableReader& f_;
  CodeTableVerification result_;
  bool small_ = false;
  // Indexed by section number, so element 0 is unused. It is filled only after the limits hold,
  // and the checks that read it must run after that.
  std::array<L::SectionPlan, L::kSectionCount + 1> plan_{};
  u64 index_ = 0;  // where the layout places the index
};

}  // namespace

// Each call makes a new Verifier, so no problems carry over from one file to the next.
CodeTableVerification VerifyCodeTable(const CodeTableReader& file) {
  return Verifier(file).run();
}

}  // namespace mbgen
