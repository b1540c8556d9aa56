#pragma once

#include <string>

#include "source/Description.h"

namespace mbgen {

// A failed check in words.
std::string DescribeFailedCheck(const FailedCheck& check);

}  // namespace mbgen
