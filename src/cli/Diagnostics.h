#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/SourceNote.h"
#include "source/Description.h"

namespace mbgen::cli {

// "mbgen: SOURCE: message" on standard error.
void Report(const std::string& source, std::string_view message);

// The description as the window would show it, on standard output.
void PrintDescription(const Description& d);

// The message of a rejected description's verdict, as standard error and a JSON document
// give it.
std::string RejectionMessage(const Description& d);

// The exit status of a rejected description: 3 when the source could not be read, else 1.
int RejectionStatus(const Description& d);

// The verdict of a rejected description on standard error: its message, then each
// failed check in words, then the notes that explain it.
void ReportRejection(const Description& d);

// Notes on standard error, each as "mbgen: SOURCE:LINE: KIND: text" ("mbgen: SOURCE:
// KIND: text" for a note about no one line); kind is "note" or "warning".
void ReportNotes(const std::string& source, const std::vector<SourceNote>& notes,
                 std::string_view kind);

}  // namespace mbgen::cli
