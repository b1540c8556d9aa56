#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "compiler/LintTextBlock.h"
#include "source/Description.h"

namespace mbgen::cli {

// What `check --json` prints: the description as the summary shows it (none when the
// block was not read), the verdict with its message, every failed check and the notes,
// their fixes for the source `argument` as the command line gave it.
nlohmann::ordered_json CheckDocument(const Description& d, const std::string& argument);

// Adds what `check --lines` reports of the text block: each line diagnostic and the counts.
void AddLineDiagnostics(nlohmann::ordered_json& document,
                        const std::vector<LineDiagnostic>& diagnostics);

// The verdict as a word of the document: "convertible", "format-error", "some-error",
// "invalid-number", "unreadable".
const char* VerdictName(Verdict verdict);

}  // namespace mbgen::cli
