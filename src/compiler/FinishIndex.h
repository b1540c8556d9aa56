#pragma once

#include "compiler/Tmbstruct.h"

namespace mbgen {

// Brings RowOffsets, MaxRowSize and the size of the entry section up to date with the
// buckets: row starts, bucket offsets within a row, row sizes. With no entry, the
// entry section keeps the size it was given.
void FinishIndex(Tmbstruct& model);

}  // namespace mbgen
