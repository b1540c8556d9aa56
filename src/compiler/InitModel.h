#pragma once

#include <string_view>

#include "compiler/Tmbstruct.h"
#include "source/TSourceSettings.h"

namespace mbgen {

// Kept name: the setup of the model. Fills everything known before the entries are read: header,
// descriptors, the description, rule and character range sections, and zeroed tables. Throws Error
// for a name longer than 128 units, an empty wildcard text, or settings out of range.
void InitModel(Tmbstruct& model, const TSourceSettings& settings, std::u16string_view name,
               std::u16string_view wildcard, bool sorted);

}  // namespace mbgen
