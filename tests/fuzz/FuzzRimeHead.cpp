// Fuzz target: the YAML head of a rime dictionary. Any text must give a head whose rule
// lines a source can hold, or an Error; never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/phrases/FormationRule.h"
#include "interop/rime/RimeHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!mbgen::IsValidUtf8(text)) return 0;  // the reader refuses such a head before YAML
  mbgen::ImportReport report;
  try {
    const mbgen::RimeHead head = mbgen::ReadRimeHead(text, {"fuzz.dict.yaml", 1}, report);
    FUZZ_CHECK(head.columns.text >= 0);
    for (const std::string& line : head.ruleLines) {
      const auto rule = mbgen::ParseRuleLine(mbgen::Utf16FromUtf8(line));
      FUZZ_CHECK(rule.has_value());
      FUZZ_CHECK(mbgen::FitsRuleLine(*rule));
      FUZZ_CHECK(mbgen::RuleLineText(*rule) == line);
    }
  } catch (const mbgen::Error&) {
  }
  return 0;
}
