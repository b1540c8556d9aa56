/*
 * Builds the texts the window shows for a source or table it cannot use as it stands, adding to
 * each the terminal command that helps. VerdictText joins the verdict's message, the failed checks
 * and the notes, and passes each note to WindowNoteText. WindowErrorText stands apart and works
 * from a caught exception, choosing its advice by the exception's dynamic type.
 */
#include "app/VerdictText.h"

#include "analysis/AnalysedTable.h"
#include "base/Counted.h"
#include "interop/ImportReport.h"
#include "source/FailedCheckText.h"

namespace mbgen {
namespace {

// The caption of the button that opens a source.
constexpr const char* kBrowse = "浏览";

// Appends the fix in brackets, leaving the message itself intact; with no fix it comes back
// unchanged.
std::string AfterMessage(const std::string& message, SourceFix fix) {
  switch (fix) {
    case SourceFix::None:
      break;
    case SourceFix::WriteAsSource:
      return message + " (in a terminal, mbgen import writes one from UTF-8 text)";
    case SourceFix::WriteWithCrLf:
      return message + " (in a terminal, mbgen import writes it with CR LF)";
    case SourceFix::ListLines:
      return message + " (in a terminal, mbgen check --lines names them)";
    case SourceFix::DropControlWords:
      return message + " (mbgen import drops such words)";
  }
  return message;
}

}  // namespace

std::string WindowNoteText(const SourceNote& note, const std::string& source) {
  std::string text =
      note.line == 0 ? note.text : "line " + std::to_string(note.line) + ": " + note.text;
  switch (note.fix) {
    case SourceFix::None:
      break;
    case SourceFix::WriteAsSource:
      // This fix writes to a new file, which must then be opened, whereas the CR LF fix below
      // names the source itself as output and has it opened again.
      text += ", type 'mbgen import " + source +
              " -o SOURCE.txt' in a terminal to write it as a source, then open SOURCE.txt with " +
              kBrowse;
      break;
    case SourceFix::WriteWithCrLf:
      text += "; type 'mbgen import " + source + " -o " + source +
              "' in a terminal to write it with CR LF, then open it again with " + kBrowse;
      break;
    case SourceFix::ListLines:
      text += "; type 'mbgen check --lines " + source + "' in a terminal to list them";
      break;
    case SourceFix::DropControlWords:
      // Needs no path, so the bracketed wording of AfterMessage serves here too.
      text = AfterMessage(text, note.fix);
      break;
  }
  return text;
}

// Takes the exception by reference, which keeps its dynamic type for the casts; a copy made as
// std::exception would match neither.
std::string WindowErrorText(const std::exception& error) {
  // Here the exception's own message is replaced by the problem count; in the other cases what()
  // is kept and at most extended.
  if (const auto* unsound = dynamic_cast<const UnsoundTable*>(&error)) {
    return "the file is not sound (" + Counted(unsound->problems(), "problem", "problems") +
           "; mbgen verify lists them)";
  }
  std::string text = error.what();
  if (const auto* import = dynamic_cast<const ForeignImportError*>(&error)) {
    switch (import->fix()) {
      case ImportFix::None:
        break;
      case ImportFix::ChooseWildcard:
      case ImportFix::GiveWildcard:
        text += "; in a terminal, mbgen import --wildcard KEY gives the table one";
        break;
      case ImportFix::NameVocabulary:
        text += "; in a terminal, mbgen import --vocabulary FILE names it";
        break;
    }
  }
  return text;
}

std::string VerdictText(const Description& d) {
  // Every later part brings its own leading line break, so the text never ends in an empty line
  // added here, and a verdict without checks or notes is the message alone.
  std::string text = AfterMessage(d.message, d.messageFix);
  for (const FailedCheck& check : d.failedChecks) text += "\n" + DescribeFailedCheck(check);
  for (const SourceNote& note : d.notes) text += "\n" + WindowNoteText(note, d.sourcePath);
  return text;
}

}  // namespace mbgen
