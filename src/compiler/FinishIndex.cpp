/*
 * Derives the row index of the entry section from the bucket sizes, row by row, and then fits the
 * section's descriptor to the total.
 */
#include "compiler/FinishIndex.h"

#include "base/Error.h"

namespace mbgen {

void FinishIndex(Tmbstruct& model) {
  const std::size_t K = model.KeyCount;
  // The scanner has bounded the total below 4 GiB; 64-bit sums keep that check honest.
  std::uint64_t rowStart = 0;
  std::uint64_t maxRow = 0;
  for (std::size_t i = 1; i <= K; ++i) {
    std::uint64_t inRow = 0;
    for (std::size_t j = 0; j <= K; ++j) {
      // Column 0 is left for the row start. With 3 units in bucket 0 and 5 in bucket 1, columns 1
      // and 2 get 6 and 16 bytes.
      if (j != 0) model.RowOffset(i, j) = static_cast<std::uint32_t>(inRow);
      inRow += 2 * static_cast<std::uint64_t>(model.Bucket(i, j).size());
    }
    model.RowOffset(i, K + 1) = static_cast<std::uint32_t>(inRow);
    model.RowOffset(i, 0) = static_cast<std::uint32_t>(rowStart);
    rowStart += inRow;
    if (inRow > maxRow) maxRow = inRow;
    if (rowStart > 0xFFFFFFFFull)
      throw Error("the entries need more room than a code-table file has");
  }
  model.MaxRowSize = static_cast<std::uint32_t>(maxRow);
  if (model.EntryCount != 0) {
    layout::SectionDescriptor& entries = model.Sections[layout::kEntrySection];
    if (rowStart > layout::MaxEntrySectionSize(entries.Offset)) {
      throw Error("the entries need more room than a code-table file has");
    }
    entries.Size = static_cast<std::uint32_t>(rowStart);
    // Sum covers Size, so it has to be made again whenever Size changes.
    entries.Sum = entries.Id + entries.Offset + entries.Size;
  }
}

}  // namespace mbgen
