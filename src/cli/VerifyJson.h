#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "table/VerifyCodeTable.h"

namespace mbgen::cli {

// What `verify --json` prints: whether the table is sound, each problem with its byte
// offset, how many more were found than listed, and for a sound table the figures of its
// header.
nlohmann::ordered_json VerifyDocument(const std::string& path, const CodeTableReader& table,
                                      const CodeTableVerification& check);

// The document of a file that cannot be read (or a table that a tool refuses): its path
// and the reason.
nlohmann::ordered_json TableErrorDocument(const std::string& path, const std::string& error);

}  // namespace mbgen::cli
