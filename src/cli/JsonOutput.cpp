#include "cli/JsonOutput.h"

#include <cstdio>
#include <string>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/StandardStreams.h"

namespace mbgen::cli {
namespace {

// The document for a terminal: each character ShownEscaped names that the writer let
// through (DEL, C1, the characters that turn text round, the separators) as a JSON
// escape, which stands for the same character: such a character stands only inside a
// string, where \uXXXX is read as it. The writer escapes C0 controls in strings itself;
// its line ends are the document's layout.
std::string ForTerminal(const std::string& json) {
  std::string shown;
  shown.reserve(json.size());
  for (std::size_t i = 0; i < json.size();) {
    const Utf8Character c = DecodeUtf8(json, i);
    const std::size_t length = c.length == 0 ? 1 : c.length;
    if (c.length != 0 && c.value >= 0x7F && c.value <= 0xFFFF &&
        ShownEscaped(static_cast<char16_t>(c.value))) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(c.value >> shift) & 0xF];
    } else {
      shown.append(json, i, length);
    }
    i += length;
  }
  return shown;
}

}  // namespace

bool PrintJson(const nlohmann::ordered_json& document) {
  const std::string text =
      document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  WriteToStandardOutput(StandardOutputIsTerminal() ? ForTerminal(text) : text);
  return FlushStandardOutput();
}

}  // namespace mbgen::cli
