#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/CodeTableReader.h"

namespace mbgen {

// Something in a code-table file that breaks a promise of the layout.
struct CodeTableProblem {
  std::uint64_t offset = 0;  // the byte where it shows
  std::string message;       // UTF-8, lower case
};

struct CodeTableVerification {
  // In the order of the file: the kMaxListed problems nearest its start.
  std::vector<CodeTableProblem> problems;
  std::size_t unlisted = 0;  // problems found beyond those
  bool sound() const { return problems.empty(); }

  static constexpr std::size_t kMaxListed = 100;
};

// Checks everything the layout promises: the header, each descriptor and the file size;
// the description (limits, keys in ascending order, layout flags against sections 4 and
// 5); the rule records and the character range table; the key map against the keys; and
// the index against the entries (rows and buckets where RowOffsets puts them, every
// record's first and second key matching its bucket, BucketCounts, MaxRowSize,
// EntryCount). Reports a problem rather than read past the end of anything.
CodeTableVerification VerifyCodeTable(const CodeTableReader& file);

}  // namespace mbgen
