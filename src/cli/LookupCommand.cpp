#include <cstdio>

#include "base/Error.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/TableFile.h"
#include "table/LookupCode.h"

namespace mbgen::cli {
namespace {

void PrintPair(std::u16string_view left, std::u16string_view right) {
  const std::string line = Utf8FromUtf16(left) + "\t" + Utf8FromUtf16(right) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int RunLookup(const LookupOptions& options) {
  int status = kOk;
  const std::optional<CodeTableReader> table = OpenSoundTable(options.table, status);
  if (!table) return status;
  try {
    for (const std::string& code : options.codes) {
      const std::vector<CodeTableEntry> found =
          LookupCode(*table, Utf16FromUtf8(code), options.prefix);
      for (const CodeTableEntry& entry : found) PrintPair(entry.word, entry.code);
      if (found.empty()) {
        Report(options.table, "no entry has the code " + code +
                                  (options.prefix ? " or one that begins with it" : ""));
        status = kNotFound;
      }
    }
    for (const std::string& text : options.characters) {
      const std::u16string character = Utf16FromUtf8(text);
      if (character.size() != 1) {
        Report(options.table, "--char " + text +
                                  ": give one character of the Basic Multilingual "
                                  "Plane");
        status = kNotFound;
        continue;
      }
      const std::optional<std::u16string> code = StoredFormationCode(*table, character[0]);
      if (!code) {
        Report(options.table, text +
                                  " has no word-formation code: it lies outside the eight "
                                  "ranges of characters");
        status = kNotFound;
      } else if (code->empty()) {
        Report(options.table, text + " has no word-formation code stored");
        status = kNotFound;
      } else {
        PrintPair(character, *code);
      }
    }
  } catch (const Error& e) {
    Report(options.table, std::string("error: ") + e.what());
    return kUnreadable;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace mbgen::cli
