// Fuzz target: a fcitx5 table in libime's binary form. The layout check must refuse
// whatever libime cannot read safely; what it passes goes to libime itself, whose text
// is read on as an import does; its entries, exported through libime again, read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzInterop.h"
#include "interop/libime/LibimeBinary.h"
#include "interop/libime/LibimeDictionary.h"
#include "interop/libime/LibimeExport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!mbgen::LibimeBinaryFault(bytes).empty()) return 0;
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ReadLibimeBinary(bytes, "fuzz.main.dict", report);
  } catch (const mbgen::Error&) {
    return 0;  // libime refuses it (or its text has no [Data]): said, not a crash
  }
  CheckImport(table, report);
  mbgen::ImportedSource source;
  try {
    source = mbgen::SourceFromForeignTable(table, {}, report);
  } catch (const mbgen::Error&) {
    return 0;
  }
  const mbgen::TableContent content = mbgen::ContentFromSource(source.units, "fuzz.txt");
  mbgen::ImportReport again;
  mbgen::ExportedText exported;
  try {
    exported = mbgen::ExportLibime(content, {"fuzz.txt"}, again, true);
  } catch (const mbgen::Error&) {
    return 0;
  }
  FUZZ_CHECK(exported.entries + again.leftOut() >= content.entries.size());
  FUZZ_CHECK(mbgen::LibimeBinaryFault(exported.text).empty());
  mbgen::ImportReport back;
  const mbgen::ForeignTable read = mbgen::ReadLibimeBinary(exported.text, "back.main.dict", back);
  FUZZ_CHECK(read.entries.size() == exported.entries);
  return 0;
}
