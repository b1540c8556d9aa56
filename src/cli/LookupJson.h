#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "table/CodeTableReader.h"

namespace mbgen::cli {

// Builds what `lookup --json` prints, one code or character at a time, in the order
// they were asked: for a code its entries (word, code and the byte offset of each record),
// for a character its stored word-formation code, with the reason when there is none.
class LookupDocument {
 public:
  LookupDocument(const std::string& table, bool prefix);

  void addCode(const std::string& code, const std::vector<CodeTableEntry>& found);
  // `code`: the stored code; empty when none is stored; none when the character has no
  // slot. `problem`: why nothing can be given, when something is wrong.
  void addCharacter(const std::string& character, const std::optional<std::u16string>& code,
                    const std::string& problem);

  const nlohmann::ordered_json& document() const { return document_; }

 private:
  nlohmann::ordered_json document_;
};

}  // namespace mbgen::cli
