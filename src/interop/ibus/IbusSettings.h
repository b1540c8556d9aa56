#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mbgen {

// The engine settings of an ibus table, as its original file holds them: every attribute
// of its table ime (a .db) or of its BEGIN_DEFINITION (the text ibus-table-createdb
// reads), and a database's pinyin and suggestion rows, which ibus-table-createdb fills
// from files of its own when PINYIN_MODE or SUGGESTION_MODE is TRUE. An export writes
// them again where the table it writes did not change them.
struct IbusSettings {
  // attr (small letters, as ibus-table-createdb stores it), value; in the file's order.
  std::vector<std::pair<std::string, std::string>> attributes;
  struct PinyinRow {
    std::string pinyin;
    std::string character;
    std::int64_t frequency = 0;
  };
  struct SuggestionRow {
    std::string phrase;
    std::int64_t frequency = 0;
  };
  // Of the original's own codes: the longest, in characters, and the ASCII keys they use
  // (a table's codes may be longer than its MAX_KEY_LENGTH or use keys its
  // VALID_INPUT_CHARS lacks; an export changes neither where its codes are no other).
  std::size_t longestCode = 0;
  std::string codeKeys;
  bool fromDatabase = false;  // the rows below are read only from a database
  std::vector<PinyinRow> pinyin;
  std::vector<SuggestionRow> suggestions;

  // The value of an attribute, or nullptr.
  const std::string* find(std::string_view attribute) const;
};

// The settings of a .db (an SQLite database) or of the text ibus-table-createdb reads,
// told apart by the file's first bytes. Throws Error with a reason a user can read.
IbusSettings ReadIbusSettings(const std::string& path);

// The definition of a text as ibus-table-createdb reads it: in BEGIN_DEFINITION, every
// line holding = (at most two: "ATTR = value" or "ATTR == value with ="), the attribute in
// small letters, both trimmed; and char_prompts, the Python repr of the pairs of
// BEGIN_CHAR_PROMPTS_DEFINITION ("{}" without one).
std::vector<std::pair<std::string, std::string>> IbusDefinitionOfText(std::string_view text);

// The pairs of ibus-table's char_prompts ("{'a': '日', \"'\": '⺃'}", a Python dict of
// strings as repr writes it), or false when the value is no such dict.
bool CharPromptsOfRepr(std::string_view repr,
                       std::vector<std::pair<std::string, std::string>>& pairs);
// Adds a code to the settings' account of the original's codes.
void NoteOriginalCode(IbusSettings& settings, std::string_view code);

// The char_prompts value ibus-table-createdb stores for these pairs: Python's repr.
std::string ReprOfCharPrompts(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace mbgen
