// Fuzz target: the text of a fcitx5 table, imported into a source, which exported again
// must read back with the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzInterop.h"
#include "interop/libime/LibimeExport.h"
#include "interop/libime/LibimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ParseLibimeText(text, "fuzz.txt", report);
  } catch (const mbgen::Error&) {
    return 0;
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
    exported = mbgen::ExportLibime(content, {"fuzz.txt"}, again);
  } catch (const mbgen::Error&) {
    return 0;  // libime refuses the table as a whole (no key it takes): said
  }
  // Entries libime would not keep are counted with the phrase-building codes it drops.
  FUZZ_CHECK(exported.entries <= content.entries.size());
  FUZZ_CHECK(exported.entries + again.leftOut() >= content.entries.size());
  mbgen::ImportReport back;
  const mbgen::ForeignTable read = mbgen::ParseLibimeText(exported.text, "back.txt", back);
  // The text holds the lines libime drops too (a noncharacter), which it names.
  FUZZ_CHECK(read.entries.size() >= exported.entries);
  FUZZ_CHECK(back.leftOut() == 0);
  return 0;
}
