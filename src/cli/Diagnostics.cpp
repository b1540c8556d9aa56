/*
 * Turns results and faults into lines of text: summary fields go to standard output through
 * PrintField, errors and notes to standard error through Report. A rejected description becomes
 * its verdict's message, then its failed checks, then its notes. The advice on how to mend a
 * source has two wordings: NoteText names the user's own argument in a command to run, while
 * WithFix names only the command. The functions share no state.
 */
#include "cli/Diagnostics.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/ExitStatus.h"
#include "cli/StandardStreams.h"
#include "source/FailedCheckText.h"

namespace mbgen::cli {

// Does not flush, so a caller ends its run of fields with FlushStandardOutput, as PrintDescription
// does. "name" gets 8 blanks to fill the 12, then the separating one, so its value starts after 13
// characters.
void PrintField(std::string_view label, const std::string& value) {
  constexpr std::size_t kLabelWidth = 12;  // a longer label is kept whole
  std::string line(label);
  if (line.size() < kLabelWidth) line.resize(kLabelWidth, ' ');
  WriteToStandardOutput(line + " " + value + "\n");
}

namespace {

// The type of the value picks the overload: a std::string is passed on as it stands, UTF-16 text
// goes through Printable with a limit of 200.
void Field(std::string_view label, const std::string& value) {
  PrintField(label, value);
}

// A value of the description as the summary shows it, on one line and cut short when
// it runs on through the file.
void Field(std::string_view label, std::u16string_view value) {
  PrintField(label, Printable(value, 200));
}

// There is no default label, so a compiler can warn when an enumerator is added; None shares the
// return after the switch.
std::string MaxElementText(MaxElementChoice choice) {
  switch (choice) {
    case MaxElementChoice::Single:
      return "1 (单符)";
    case MaxElementChoice::Multiple:
      return "2 (多符)";
    case MaxElementChoice::None:
      break;
  }
  return "(none)";
}

}  // namespace

void Report(const std::string& source, std::string_view message) {
  // Names and messages may carry text of a file: nothing of it reaches the terminal raw.
  const std::string line = "mbgen: " + PrintableLine(source) + ": " + PrintableLine(message) + "\n";
  // Written by length and not as a format, so a percent sign in a name or message stays a plain
  // character.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void PrintDescription(const Description& d) {
  Field("source", d.sourcePath);
  Field("name", d.name);
  Field("max codes", d.maxCodesText);
  Field("keys", d.keySetText);
  Field("wildcard", d.wildcardText);
  Field("max element", MaxElementText(d.maxElement));
  Field("rules", "NumRules=" + Utf8FromUtf16(d.ruleCountCaption) + ", " +
                     std::to_string(d.ruleLines.size()) + " rule lines");
  // The empty label still pads to full width, which lines the rules up under the values above.
  for (const std::u16string& line : d.ruleLines) Field("", line);
  Field("text start", std::to_string(d.settings.TextStart) +
                          (d.textLineFound ? "" : " (no [Text] line before unit 400)"));
  Field("source size", std::to_string(d.sourceUnits) + " units, " +
                           (d.settings.SmallSource ? "small" : "large") + " layout");
  Field("output", d.outputPath);
  FlushStandardOutput();
}

std::string NoteText(const SourceNote& note, const std::string& argument) {
  switch (note.fix) {
    case SourceFix::None:
      break;
    case SourceFix::WriteAsSource:
      return note.text + ", 'mbgen import " + argument + " -o SOURCE.txt' writes it as a source";
    case SourceFix::WriteWithCrLf:
      return note.text + "; 'mbgen import " + argument + " -o " + argument +
             "' writes it with CR LF";
    case SourceFix::ListLines:
      return note.text + "; 'mbgen check --lines " + argument + "' names them";
    case SourceFix::DropControlWords:
      // This advice names no file, so the general wording serves here too.
      return WithFix(note.text, note.fix);
  }
  return note.text;
}

std::string WithFix(const std::string& message, SourceFix fix) {
  switch (fix) {
    case SourceFix::None:
      break;
    case SourceFix::WriteAsSource:
      return message + " (mbgen import writes one from UTF-8 text)";
    case SourceFix::WriteWithCrLf:
      return message + " (mbgen import converts them)";
    case SourceFix::ListLines:
      return message + " (mbgen check --lines names them)";
    case SourceFix::DropControlWords:
      return message + " (mbgen import drops such words)";
  }
  return message;
}

// rfind with position 0 can match only at the start, so it is a prefix test: a message beginning
// "MaxCodes=" is left alone, and one naming the key further on still gets the prefix.
std::string RejectionMessage(const Description& d) {
  // The value that does not read is named with its key, unless the message names the key.
  if (d.verdict == Verdict::InvalidNumber && d.message.rfind("MaxCodes=", 0) != 0) {
    return WithFix("MaxCodes=: " + d.message, d.messageFix);
  }
  return WithFix(d.message, d.messageFix);
}

int RejectionStatus(const Description& d) {
  return d.verdict == Verdict::IoError ? kIoFailure : kRejected;
}

void ReportRejection(const Description& d, const std::string& argument) {
  // A file that cannot be read is an error in the words every command gives it.
  Report(d.sourcePath, (d.verdict == Verdict::IoError ? "error: " : "") + RejectionMessage(d));
  for (const FailedCheck& check : d.failedChecks) {
    Report(d.sourcePath, "error: " + DescribeFailedCheck(check));
  }
  ReportNotes(d.sourcePath, d.notes, "note", argument);
}

void ReportNotes(const std::string& source, const std::vector<SourceNote>& notes,
                 std::string_view kind, const std::string& argument) {
  for (const SourceNote& note : notes) {
    const std::string where = note.line == 0 ? source : source + ":" + std::to_string(note.line);
    Report(where, std::string(kind) + ": " + NoteText(note, argument));
  }
}

}  // namespace mbgen::cli
