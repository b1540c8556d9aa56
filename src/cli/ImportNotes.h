#pragma once

#include <exception>
#include <string>

#include "interop/ImportReport.h"

namespace mbgen::cli {

// The notes of an import or an export on standard error, one a line:
// "mbgen: FILE:LINE: warning: text" (or "mbgen: FILE: warning: RECORD: text"); a note
// of no file is about `input`.
void PrintNotes(const ImportReport& report, const std::string& input);

// What the user can do about a note or an error of an import, as the command line's option
// that does it, to follow its text: " (--wildcard KEY chooses another)"; empty for none.
std::string ImportFixWords(ImportFix fix);

// The message of an error, followed by its fix when it is a ForeignImportError.
std::string ImportErrorText(const std::exception& error);

// "mbgen: FILE:LINE: error: reason" for an error of a file, with its line when it has one.
void ReportFileError(const std::string& file, const std::exception& error);

}  // namespace mbgen::cli
