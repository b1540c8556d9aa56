// Fuzz target: the source text of an ibus-table, imported into a source; and its
// definition read as export --settings-from reads it, whose char prompts written as
// Python's repr read back into the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzInterop.h"
#include "base/Utf16.h"
#include "interop/ibus/IbusSettings.h"
#include "interop/ibus/IbusText.h"

namespace {

// Of a UTF-8 text, as the settings reader takes no other.
void CheckDefinition(std::string_view text) {
  if (!mbgen::IsValidUtf8(text)) return;
  const auto definition = mbgen::IbusDefinitionOfText(text);
  if (definition.empty() || definition.back().first != "char_prompts") std::abort();
  std::vector<std::pair<std::string, std::string>> prompts;
  if (!mbgen::CharPromptsOfRepr(definition.back().second, prompts)) std::abort();
  std::vector<std::pair<std::string, std::string>> again;
  if (!mbgen::CharPromptsOfRepr(mbgen::ReprOfCharPrompts(prompts), again) || again != prompts) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDefinition(text);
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
