#include "cli/Diagnostics.h"

#include <cstdio>
#include <string>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/StandardStreams.h"

namespace mbgen::cli {
namespace {

void Field(const char* label, const std::string& value) {
  std::printf("%-12s %s\n", label, value.c_str());
}

// A value of the description as the summary shows it, on one line and cut short when
// it runs on through the file.
void Field(const char* label, std::u16string_view value) {
  Field(label, Printable(value, 200));
}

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
  std::fprintf(stderr, "mbgen: %s: %.*s\n", source.c_str(), static_cast<int>(message.size()),
               message.data());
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
  for (const std::u16string& line : d.ruleLines) Field("", line);
  Field("text start",
        std::to_string(d.textStart) + (d.textLineFound ? "" : " (no [Text] line before unit 400)"));
  Field("source size", std::to_string(d.sourceUnits) + " units, " +
                           (d.settings.SmallSource ? "small" : "large") + " layout");
  Field("output", d.outputPath);
  std::fflush(stdout);
}

std::string RejectionMessage(const Description& d) {
  if (d.verdict == Verdict::InvalidNumber) return "MaxCodes=: " + d.message;
  return d.message;
}

void ReportRejection(const Description& d) {
  Report(d.sourcePath, RejectionMessage(d));
  if (d.verdict == Verdict::FormatError) {
    Report(d.sourcePath,
           "error: the file does not begin with the bytes FF FE: it is not UTF-16LE text with a "
           "byte-order mark");
    // Standard input is named "-" on a command line, whatever messages call it.
    const std::string input = d.sourcePath == ShownName("-") ? "-" : d.sourcePath;
    Report(d.sourcePath, "note: for UTF-8 or UTF-16BE text, 'mbgen import " + input +
                             " -o SOURCE.txt' writes it as a source");
  }
  for (const FailedCheck& check : d.failedChecks) {
    Report(d.sourcePath, "error: " + DescribeFailedCheck(check));
  }
}

}  // namespace mbgen::cli
