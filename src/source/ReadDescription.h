#pragma once

#include <string>
#include <string_view>

#include "source/Description.h"
#include "source/TSourceSettings.h"

namespace mbgen {

// Reads and checks the description of the source at path. The settings start from
// `earlier`: what a failed check does not reach keeps that value. The source is opened
// once: a stream is read whole and kept in streamUnits.
Description ReadDescription(const std::string& path, const TSourceSettings& earlier = {});

// The same on the units of a source already in memory.
Description ReadDescriptionFromUnits(const std::u16string_view units, const std::string& path,
                                     const TSourceSettings& earlier = {});

}  // namespace mbgen
