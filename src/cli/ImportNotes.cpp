/*
 * Words what an import has to say as diagnostics handed to Report: first the place, then the
 * severity and the reason. PrintNotes walks the notes of a report; ReportFileError picks the place
 * by the type of the exception.
 */
#include "cli/ImportNotes.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"

namespace mbgen::cli {

void PrintNotes(const ImportReport& report, const std::string& input) {
  for (const ImportNote& note : report.notes()) {
    std::string where = note.origin.file.empty() ? input : note.origin.file;
    if (note.origin.line != 0) where += ":" + std::to_string(note.origin.line);
    std::string text = "warning: ";
    if (note.origin.line == 0 && !note.origin.record.empty()) text += note.origin.record + ": ";
    Report(where, text + note.text);
  }
}

void ReportFileError(const std::string& file, const std::exception& error) {
  // A FileError brings its own file, which replaces `file`; a LineError brings a line alone.
  if (const auto* other = dynamic_cast<const FileError*>(&error)) {
    const std::string where =
        other->line() == 0 ? other->file() : other->file() + ":" + std::to_string(other->line());
    Report(where, "error: " + other->reason() + "; nothing was written");
    return;
  }
  if (const auto* line = dynamic_cast<const LineError*>(&error)) {
    Report(file + ":" + std::to_string(line->line()),
           "error: " + line->reason() + "; nothing was written");
    return;
  }
  Report(file, std::string("error: ") + error.what() + "; nothing was written");
}

}  // namespace mbgen::cli
