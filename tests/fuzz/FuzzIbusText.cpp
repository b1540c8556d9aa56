// Fuzz target: the source text of an ibus-table, imported into a source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzInterop.h"
#include "interop/ibus/IbusText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  try {
    table = mbgen::ParseIbusText(text, "fuzz.txt", report);
  } catch (const mbgen::Error&) {
    return 0;
  }
  CheckImport(table, report);
  return 0;
}
