// Fuzz target: a whole rime dictionary, head and body, imported into a source; the tables
// it imports are read from a loader that knows one small table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzInterop.h"
#include "interop/rime/RimeDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mbgen::RimeTableLoader load = [](const std::string& name) {
    if (name != "extra") throw mbgen::Error("no table " + name);
    return mbgen::RimeFile{"extra.dict.yaml",
                           "---\nname: extra\ncolumns: [code, text]\nimport_tables: [fuzz]\n...\n"
                           "ab\t甲\nac\t乙\tignored\n"};
  };
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ParseRimeDictionary(text, "fuzz.dict.yaml", load, report);
  } catch (const mbgen::Error&) {
    return 0;
  }
  CheckImport(table, report);
  return 0;
}
