#pragma once

#include <nlohmann/json.hpp>

namespace mbgen::cli {

// Writes one JSON document and a line end to standard output. A byte that is not UTF-8 (a
// path given on the command line can hold any) becomes U+FFFD rather than stop the output.
// On a terminal, every character Printable would escape stands as a JSON escape (the
// same document, nothing raw); to a file or a pipe the text is as the writer gives it.
// Returns false when standard output cannot be written.
bool PrintJson(const nlohmann::ordered_json& document);

}  // namespace mbgen::cli
