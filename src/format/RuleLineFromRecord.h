#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "format/RuleRecord.h"

namespace mbgen {

// The word of a rule record that no rule line encodes to, and why.
struct RuleRecordFault {
  std::uint32_t word = 0;  // 0..24
  std::string reason;
};

// The rule line whose encoding `record` is, written with "=" and "+" as separators
// (ce2=p11+p12+p21+p22), or the first word that no rule line gives. The words after the
// elements are not looked at.
std::variant<std::u16string, RuleRecordFault> RuleLineFromRecord(const RuleRecord& record);

}  // namespace mbgen
