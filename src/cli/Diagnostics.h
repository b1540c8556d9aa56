#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/SourceNote.h"
#include "compiler/LintTextBlock.h"
#include "source/Description.h"

namespace mbgen::cli {

// "mbgen: SOURCE: message" on standard error.
void Report(const std::string& source, std::string_view message);

// One line of check's summary on standard output: the label padded with blanks to 12
// characters, a blank, the value ("verdict      convertible").
void PrintField(std::string_view label, const std::string& value);

// The description as the window would show it, on standard output.
void PrintDescription(const Description& d);

// A note in the command line's words: its text, then its fix as the command that does it
// for the source `argument`, as a command line names it ("-" for standard input):
// "...; 'mbgen check --lines t.txt' names them".
std::string NoteText(const SourceNote& note, const std::string& argument);

// A message or a line's diagnostic followed by its fix, the command in brackets:
// "... run together (mbgen import converts them)".
std::string WithFix(const std::string& message, SourceFix fix);

// The message of a rejected description's verdict, with its fix, as standard error and a
// JSON document give it.
std::string RejectionMessage(const Description& d);

// The exit status of a rejected description: 3 when the source could not be read, else 1.
int RejectionStatus(const Description& d);

// The verdict of a rejected description on standard error: its message, then each
// failed check in words, then the notes that explain it, their fixes for the source
// `argument`.
void ReportRejection(const Description& d, const std::string& argument);

// Notes on standard error, each as "mbgen: SOURCE:LINE: KIND: text" ("mbgen: SOURCE:
// KIND: text" for a note about no one line), their fixes for the source `argument`;
// kind is "note" or "warning".
void ReportNotes(const std::string& source, const std::vector<SourceNote>& notes,
                 std::string_view kind, const std::string& argument);

}  // namespace mbgen::cli
