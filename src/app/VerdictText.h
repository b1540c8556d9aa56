#pragma once

#include <exception>
#include <string>

#include "base/SourceNote.h"
#include "source/Description.h"

namespace mbgen {

// A note in the window's words, with its line in front when it has one ("line 3: ..."),
// then its fix: the window cannot do it, so it names the command to type in a terminal
// for the source at `source` and what to do here after it.
std::string WindowNoteText(const SourceNote& note, const std::string& source);

// The text of the window's message box for a source that is not convertible: the message
// of the verdict as it stands (and its fix), then each failed check and each note on a
// line of its own.
std::string VerdictText(const Description& d);

// The message of an error the window shows for a table it reads (the report of 统计报告), with
// its fix in the window's words: a table that is not sound names the command that lists
// its problems, an import that needs a wildcard key the option that gives one.
std::string WindowErrorText(const std::exception& error);

}  // namespace mbgen
