#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/Description.h"

namespace mbgen {

// The values of a description block as the description loop leaves them.
struct DescriptionBlock {
  std::u16string name;
  std::u16string maxCodesText;
  std::u16string keySetText;
  std::u16string wildcardText;
  std::u16string ruleCountCaption;
  std::vector<std::u16string> ruleLines;
  MaxElementChoice maxElement = MaxElementChoice::None;
  std::size_t textStart = 1;  // the unit after the "[Text]" line, or where the loop stopped
  bool textLineFound = false;
  bool reachedEndOfData = false;  // the loop stopped because fewer than two units remained
};

// Lines that begin at this unit or later are never read as description.
inline constexpr std::size_t kDescriptionLimit = 400;

// Reads the description block from unit 1 on; unit 0 is the byte-order mark.
DescriptionBlock ReadDescriptionBlock(std::u16string_view units);

}  // namespace mbgen
