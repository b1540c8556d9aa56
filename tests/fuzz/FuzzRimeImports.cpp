// Fuzz target: a rime dictionary together with the tables it imports, several files from
// one input. The input is split at lines "#file NAME": the text before the first is the
// top dictionary, each part after one is the table NAME.dict.yaml. Whatever they hold, the
// import ends in a source that every promise of an import holds for, or in an Error whose
// message names the file at fault and holds no raw control character.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "FuzzInterop.h"
#include "base/Printable.h"
#include "interop/rime/RimeDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string top;
  const std::map<std::string, std::string> files =
      SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size), top);
  std::size_t loads = 0;
  const mbgen::RimeTableLoader load = [&](const std::string& name) {
    ++loads;
    const auto found = files.find(name);
    if (found == files.end()) throw mbgen::Error("no table " + mbgen::QuotedUtf8(name));
    return mbgen::RimeFile{name + ".dict.yaml", found->second};
  };
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ParseRimeDictionary(top, "top.dict.yaml", load, report);
  } catch (const mbgen::FileError& e) {
    // A fault of an imported table names that table.
    FUZZ_CHECK(e.file() != "top.dict.yaml" && e.file().ends_with(".dict.yaml"));
    FUZZ_CHECK(Printable(e.reason()));
    return 0;
  } catch (const mbgen::Error& e) {
    FUZZ_CHECK(Printable(e.what()));
    return 0;
  }
  // Each table is read once, however often it is named.
  FUZZ_CHECK(loads <= files.size() + 1);
  for (const mbgen::ImportNote& note : report.notes()) {
    FUZZ_CHECK(Printable(note.text));
  }
  CheckImport(table, report);
  return 0;
}
