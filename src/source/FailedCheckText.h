#pragma once

#include <string>

#include "base/SourceNote.h"
#include "source/Description.h"

namespace mbgen {

// A failed check in words.
std::string DescribeFailedCheck(const FailedCheck& check);

// A note in words, with its line in front when it has one: "line 3: ...".
std::string DescribeNote(const SourceNote& note);

// The text of the window's message box for a source that is not convertible: the message
// of the verdict as it stands, then each failed check and each note on a line of its own.
std::string VerdictText(const Description& d);

}  // namespace mbgen
