#pragma once

#include <string>

#include "table/TableContent.h"

namespace mbgen {

// A minimal rime schema NAME.schema.yaml for the dictionary NAME that an export writes,
// so that rime's deployer (rime_deployer --build) makes the table usable at once: its
// schema_id is NAME, its name the table's own (the name a user sees in rime's menu, which
// the dictionary's file name cannot carry), its speller's alphabet the table's keys, and
// a table translator that looks up the dictionary's codes in the dictionary's order (no
// user dictionary that reorders them, no sentences, no encoder). `input` names the file
// exported, in a comment.
std::string RimeSchemaText(const TableContent& content, const std::string& name,
                           const std::string& input);

}  // namespace mbgen
