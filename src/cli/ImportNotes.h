#pragma once

#include <exception>
#include <string>

#include "interop/ImportReport.h"

namespace mbgen::cli {

// The notes of an import or an export on standard error, one a line:
// "mbgen: FILE:LINE: warning: text" (or "mbgen: FILE: warning: RECORD: text"); a note
// of no file is about `input`.
void PrintNotes(const ImportReport& report, const std::string& input);

// "mbgen: FILE:LINE: error: reason" for an error of a file, with its line when it has one.
void ReportFileError(const std::string& file, const std::exception& error);

}  // namespace mbgen::cli
