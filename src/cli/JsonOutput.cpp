#include "cli/JsonOutput.h"

#include <cstdio>
#include <string>

#include "cli/StandardStreams.h"

namespace mbgen::cli {

bool PrintJson(const nlohmann::ordered_json& document) {
  const std::string text =
      document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  // On a terminal what PrintableLines escapes (DEL, C1, the characters that turn text
  // round, the separators) can stand only inside a string, where \uXXXX means the same.
  WriteTextToStandardOutput(text);
  return FlushStandardOutput();
}

}  // namespace mbgen::cli
