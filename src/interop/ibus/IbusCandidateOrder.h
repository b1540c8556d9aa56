#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"

namespace mbgen {

// One row of an ibus-table user database: what the user typed and how often.
struct IbusUserRow {
  std::string code;
  std::string word;
  std::int64_t frequency = 0;
  std::int64_t userFrequency = 0;
  std::int64_t row = 0;  // its id in the table phrases
  Origin origin;
};

// Whether ibus-table breaks a tie of frequencies by the Big5 code of the first character:
// it does for its cangjie and quick tables, which it knows by the file's name.
bool IbusTiesByBig5(std::string_view fileName);

// The Big5 code of a character as ibus-table compares it (its bytes as one number, a
// one-byte code below every two-byte one), or 0xFFFF for a character Big5 cannot encode.
std::uint32_t IbusBig5Rank(char32_t character);

// Puts the entries in the order in which ibus-table lists the candidates of one code
// typed exactly, in its default mode (all characters): the user frequency, higher first;
// then the frequency, higher first; then, for the tables that tie by Big5, the Big5 code
// of the first character; then the first character's code point; then the order of the
// rows. The rows of one word with one code count as one, with the highest frequencies of
// them all, where the first of them stands. `user` rows join the table's (a word that
// only the user database has becomes an entry); `userFrequencies` gives the table's own
// rows theirs, beside `entries`; it may be shorter (the rest have 0) or empty. After it,
// the entries stand in file order as the framework orders them, and the table no longer
// orders by weight. Beside the entries it holds at most 44 bytes an entry more.
void OrderAsIbusCandidates(ForeignTable& table, std::vector<std::int64_t> userFrequencies,
                           const std::vector<IbusUserRow>& user, bool tiesByBig5);

}  // namespace mbgen
