#include "cli/ContentFile.h"

#include "base/Error.h"
#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/ImportNotes.h"
#include "cli/OpenSoundTable.h"
#include "cli/WriteWholeFile.h"

namespace mbgen::cli {

std::optional<LoadedContent> LoadContent(const std::string& path, int& status, EntriesKept kept) {
  LoadedContent loaded;
  try {
    loaded.units = LoadSourceUnits(path);
  } catch (const Error& e) {
    Report(path, std::string("error: ") + e.what());
    status = kIoFailure;
    return std::nullopt;
  }
  loaded.isSource = !loaded.units.empty() && loaded.units[0] == 0xFEFF;
  try {
    if (loaded.isSource) {
      loaded.content = ContentFromSource(
          std::u16string_view(loaded.units.data(), loaded.units.size()), path, kept);
    } else {
      // Let go, not only emptied: a table's units would stay held beside the reader's
      // copy and the content made of it.
      SourceUnits().swap(loaded.units);
      const std::optional<CodeTableReader> table = OpenSoundTable(path, status, nullptr, true);
      if (!table) return std::nullopt;
      loaded.content = ContentFromCodeTable(*table);
    }
  } catch (const Error& e) {
    ReportFileError(path, e);
    status = kRejected;
    return std::nullopt;
  }
  return loaded;
}

}  // namespace mbgen::cli
