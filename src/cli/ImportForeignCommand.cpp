
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "base/Counted.h"
#include "base/Error.h"
#include "base/LargeBlock.h"
#include "base/LargeVector.h"
#include "base/SameFile.h"
#include "base/SourceUnits.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportForeign.h"
#include "cli/ImportNotes.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WriteWholeFile.h"
#include "cli/WrongKindOfFile.h"
#include "interop/BinaryInput.h"
#include "interop/Formats.h"
#include "interop/SourceFromForeignTable.h"

namespace mbgen::cli {
namespace {

// The most of the large blocks an import frees that are kept for its next stages.
constexpr std::size_t kReusedBlockBytes = std::size_t{256} << 20;

// The bytes are handed on to the format's reader, which frees them when it no longer
// needs them (a rime dictionary's, a database's).
ForeignTable ReadForeign(const Format& format, const ForeignImportOptions& options,
                         std::string& bytes, ImportReport& report,
                         std::vector<std::string>& inputs) {
  const std::string_view head = std::string_view(bytes).substr(0, 1 << 16);
  // A binary file given by mistake stops here, before its bytes make a warning a line; a
  // binary form of the format's own is read.
  if (format.recognise(head, options.input) != Recognition::ByBytes) {
    if (const auto binary = RecogniseBinaryInput(head, options.input)) {
      throw Error(NoTextMessage(*binary, options.input));
    }
  }
  ForeignReadOptions readOptions;
  readOptions.rime = options.rime;
  readOptions.userDatabase = options.userDatabase;
  readOptions.orderPolicy = options.orderPolicy;
  return format.read(options.input, std::move(bytes), readOptions, report, inputs);
}

// "--from rime": how a message names a format.
std::string FromFormat(const Format& format) {
  return std::string("--from ") + format.name;
}

// A field of the list of dropped records: a tab, a line end or a backslash as \t, \n, \r,
// \\; any other control byte as \xNN.
std::string ListField(std::string_view text) {
  std::string field;
  field.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\t') {
      field += "\\t";
    } else if (c == '\n') {
      field += "\\n";
    } else if (c == '\r') {
      field += "\\r";
    } else if (c == '\\') {
      field += "\\\\";
    } else if (u < 0x20 || u == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      field += "\\x";
      field += kHex[u >> 4];
      field += kHex[u & 15];
    } else {
      field += c;
    }
  }
  return field;
}

// One line a record: where it stands (its line, its row, or FILE:LINE in another file
// than the input), word, code, why; tab-separated.
std::string DroppedList(const ImportReport& report, const std::string& input) {
  // In the order of the input, whichever stage left a record out.
  // Files in the order they first come, each by its lines.
  std::map<std::string_view, std::size_t> fileOrder;
  std::vector<const DroppedRecord*> records;
  for (const DroppedRecord& r : report.dropped()) {
    fileOrder.try_emplace(r.origin.file, fileOrder.size());
    records.push_back(&r);
  }
  std::stable_sort(records.begin(), records.end(), [&](const auto* a, const auto* b) {
    const std::size_t fa = fileOrder.at(a->origin.file), fb = fileOrder.at(b->origin.file);
    return fa != fb ? fa < fb : a->origin.line < b->origin.line;
  });
  std::string list;
  for (const DroppedRecord* record : records) {
    const DroppedRecord& r = *record;
    std::string where;
    if (!r.origin.file.empty() && r.origin.file != input) where = r.origin.file + ":";
    where += r.origin.line != 0 ? std::to_string(r.origin.line) : r.origin.record;
    list += ListField(where) + '\t' + ListField(r.word) + '\t' + ListField(r.code) + '\t' +
            ListField(r.reason) + '\n';
  }
  return list;
}

}  // namespace

int RunImportForeign(const ForeignImportOptions& options) {
  const Format* found = FindFormat(options.from);
  if (found == nullptr) return UsageError("import", "--from " + options.from + ": no such format");
  const Format& format = *found;
  const bool toStandardOutput = options.output.empty() || IsStandardStream(options.output);
  if (IsStandardStream(options.input)) {
    return UsageError("import", "--from " + options.from +
                                    " reads a file (its folder, a database): give its path");
  }
  if (toStandardOutput && RefuseTerminalOutput(options.input, "the source (UTF-16 text)")) {
    return kUsage;
  }
  if ((format.options & kVocabularyOptions) == 0 && options.rime != RimeImportOptions{}) {
    return UsageError("import", "--vocabulary, --no-vocabulary and --join-syllables are for " +
                                    ListOfFormats(FromFormat, kVocabularyOptions));
  }
  SourceOptions sourceOptions;
  if (!options.wildcard.empty()) {
    if (options.wildcard.size() != 1 || static_cast<unsigned char>(options.wildcard[0]) <= 0x20 ||
        static_cast<unsigned char>(options.wildcard[0]) >= 0x7F) {
      return UsageError("import", "--wildcard takes one printable ASCII character");
    }
    sourceOptions.wildcard = static_cast<char16_t>(options.wildcard[0]);
  }
  sourceOptions.fallbackName = NameOfFile(options.input);
  if (!options.name.empty()) sourceOptions.name = options.name;

  // The stages of an import free large arrays and ask for others of their size.
  ReuseFreedLargeBlocks(kReusedBlockBytes);
  std::string bytes;
  try {
    bytes = ReadFileBytes(options.input);
  } catch (const Error& e) {
    Report(options.input, std::string("error: ") + e.what());
    return kIoFailure;
  }
  const bool droppedToStandardOutput =
      !options.dropped.empty() && IsStandardStream(options.dropped);
  if (droppedToStandardOutput && toStandardOutput) {
    return UsageError("import",
                      "--dropped - and the source cannot both go to standard output: give -o FILE");
  }
  if (!options.orderPolicy.empty() && (format.options & kOrderPolicy) == 0) {
    return UsageError("import", "--order-policy is for " + ListOfFormats(FromFormat, kOrderPolicy));
  }
  if (!options.userDatabase.empty() && (format.options & kUserDatabase) == 0) {
    return UsageError("import", "--user-database is an ibus-table user database, for " +
                                    ListOfFormats(FromFormat, kUserDatabase));
  }
  ImportReport report;
  if (!options.dropped.empty()) report.keepEveryLoss();
  std::string scratch;  // for the bytes of the source, where they are not its units' own
  std::vector<std::string> inputs;
  ImportedSource source;
  std::size_t joinable = 0;
  try {
    ForeignTable table = ReadForeign(format, options, bytes, report, inputs);
    std::string().swap(bytes);  // the table holds what it needs of them
    // A reader that put the entries in its framework's order leaves weights the source
    // no longer reads.
    if (!table.orderByWeight) LargeVector<double>().swap(table.weights);
    // What the reader freed in small pieces goes back to the system before the source is
    // made, which needs as much again.
    GiveBackFreedHeap();
    source = SourceFromForeignTable(table, sourceOptions, report);
    joinable = table.joinable;
  } catch (const Error& e) {
    if (!options.quiet) PrintNotes(report, options.input);
    ReportFileError(options.input, e);
    return kRejected;
  }
  if (!options.quiet) PrintNotes(report, options.input);
  std::string summary = options.from + ", " + report.summary(source.entries);
  if (joinable > 0) {
    summary += "; --join-syllables would keep " + Counted(joinable, "more entry", "more entries");
  }
  if (toStandardOutput) {
    if (!options.dropped.empty()) {
      if (auto refusal = OutputIsAnInput(options.dropped, inputs)) {
        Report(options.input, "error: --dropped " + options.dropped + ": " + *refusal);
        return kUsage;
      }
      if (!WriteWholeFile(options.dropped, DroppedList(report, options.input), options.input))
        return kIoFailure;
    }
    const int status = WriteFileToStandardOutput(BytesOfUnits(source.units, scratch));
    if (status == kOk && !options.quiet) Report(options.input, summary);
    return status;
  }
  if (auto refusal = OutputIsAnInput(options.output, inputs)) {
    Report(options.input, "error: " + *refusal);
    return kUsage;
  }
  if (!options.dropped.empty() && !droppedToStandardOutput) {
    std::vector<std::string> written = inputs;
    written.push_back(options.output);
    if (auto refusal = OutputIsAnInput(options.dropped, written)) {
      Report(options.input, "error: --dropped " + options.dropped + ": " + *refusal);
      return kUsage;
    }
  }
  // The list first: should it fail, no source stands without it.
  if (!options.dropped.empty() && !droppedToStandardOutput &&
      !WriteWholeFile(options.dropped, DroppedList(report, options.input), options.input)) {
    return kIoFailure;
  }
  if (!WriteWholeFile(options.output, BytesOfUnits(source.units, scratch), options.input)) {
    return kIoFailure;
  }
  if (droppedToStandardOutput) {
    WriteTextToStandardOutput(DroppedList(report, options.input));
    if (!FlushStandardOutput()) return kIoFailure;
    if (!options.quiet) Report(options.input, summary + " -> " + options.output);
    return kOk;
  }
  if (!options.quiet) Report(options.input, summary + " -> " + options.output);
  return kOk;
}

}  // namespace mbgen::cli
