#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "interop/ibus/IbusSettings.h"

namespace mbgen {

// What an ibus-table database holds, as ibus-table-createdb fills it from a source text.
struct IbusDatabaseRows {
  // The definition, in order; ibus-table-createdb stores its defaults first (in the
  // order of their names) and each attribute over its default or after them.
  std::vector<std::pair<std::string, std::string>> attributes;
  struct Phrase {
    std::string tabkeys;
    std::string phrase;
    std::int64_t frequency = 0;
  };
  std::vector<Phrase> phrases;                               // in the order of their ids
  std::vector<std::pair<std::string, std::string>> goucima;  // character, code
  std::vector<IbusSettings::PinyinRow> pinyin;
  std::vector<IbusSettings::SuggestionRow> suggestions;
};

// The bytes of the database ibus-table-createdb makes of those rows: its tables ime,
// goucima, pinyin, suggestion and phrases with their columns, pages of 4096 bytes, the
// rows of each table in the order its optimisation leaves them, no index, vacuumed.
// Every value is bound, never written into a statement. Throws Error when SQLite fails.
std::string IbusDatabaseBytes(const IbusDatabaseRows& rows);

// The attributes ibus-table's database starts with, by name, and their values.
const std::vector<std::pair<std::string, std::string>>& IbusDefaultAttributes();

}  // namespace mbgen
