#include <cstdio>

#include "base/Error.h"
#include "base/Utf16.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/TableFile.h"
#include "table/DumpSource.h"

namespace mbgen::cli {
namespace {

// The source as UTF-8 with LF line ends, for reading.
std::string Listing(std::u16string_view units) {
  if (!units.empty()) units.remove_prefix(1);  // the byte-order mark
  std::string text = Utf8FromUtf16(units);
  std::string listing;
  listing.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    listing += text[i];
  }
  return listing;
}

}  // namespace

int RunDump(const DumpOptions& options) {
  int status = kOk;
  const std::optional<CodeTableReader> table = OpenSoundTable(options.table, status);
  if (!table) return status;
  DumpedSource dumped;
  try {
    dumped = DumpSource(*table);
  } catch (const Error& e) {
    Report(options.table, std::string("error: ") + e.what() + "; nothing was written");
    return kNotDumpable;
  }
  for (const std::string& warning : dumped.warnings) Report(options.table, "warning: " + warning);
  if (options.output.empty()) {
    const std::string listing = Listing(dumped.units);
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return std::fflush(stdout) == 0 ? kOk : kUnreadable;
  }
  if (!WriteWholeFile(options.output, BytesOfUnits(dumped.units), options.table)) {
    return kUnreadable;
  }
  return kOk;
}

}  // namespace mbgen::cli
