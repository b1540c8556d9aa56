/*
 * Turns the notes and errors of an import into lines for Report, each with the place it concerns
 * and, where there is one, the command-line option that helps. Notes and import errors both take
 * that option's wording from ImportFixWords, so they name it alike. ReportFileError falls back on
 * ImportErrorText only for an error that is neither a FileError nor a LineError.
 */
#include "cli/ImportNotes.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"

namespace mbgen::cli {

std::string ImportFixWords(ImportFix fix) {
  switch (fix) {
    case ImportFix::None:
      return {};
    case ImportFix::ChooseWildcard:
      return " (--wildcard KEY chooses another)";
    case ImportFix::GiveWildcard:
      return ": give one with --wildcard KEY";
    case ImportFix::NameVocabulary:
      return " (--vocabulary FILE names it)";
  }
  return {};
}

std::string ImportErrorText(const std::exception& error) {
  const auto* import = dynamic_cast<const ForeignImportError*>(&error);
  return error.what() + (import != nullptr ? ImportFixWords(import->fix()) : std::string());
}

void PrintNotes(const ImportReport& report, const std::string& input) {
  for (const ImportNote& note : report.notes()) {
    std::string where = note.origin.file.empty() ? input : note.origin.file;
    if (note.origin.line != 0) where += ":" + std::to_string(note.origin.line);
    std::string text = "warning: ";
    if (note.origin.line == 0 && !note.origin.record.empty()) text += note.origin.record + ": ";
    Report(where, text + note.text + ImportFixWords(note.fix));
  }
}

void ReportFileError(const std::string& file, const std::exception& error) {
  // A FileError carries its own file, which is reported in place of `file`.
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
  Report(file, "error: " + ImportErrorText(error) + "; nothing was written");
}

}  // namespace mbgen::cli
