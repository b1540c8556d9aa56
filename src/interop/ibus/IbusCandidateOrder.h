#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"

namespace mbgen {

// A frequency as an ibus-table database holds it, an integer or a real number, ordered
// exactly as SQLite and Python order the two: by the nearest double, then by how far an
// integer is from it (only one past 2^53 can be, by at most 512).
struct IbusFrequency {
  double nearest = 0;
  std::int64_t offset = 0;

  static IbusFrequency OfInteger(std::int64_t value);
  static IbusFrequency OfReal(double value) { return {value == 0 ? 0 : value, 0}; }  // -0 as 0
  friend bool operator<(const IbusFrequency& a, const IbusFrequency& b) {
    return a.nearest != b.nearest ? a.nearest < b.nearest : a.offset < b.offset;
  }
};

// The frequencies of a table's rows beyond their entries' weights (each the nearest
// double of its frequency), beside the entries; each list stays empty while it would
// hold only zeros.
struct IbusRowFrequencies {
  std::vector<std::int64_t> offsets;  // of the frequency from the weight
  std::vector<IbusFrequency> user;    // the user frequencies

  // Entry `row`, the last added, has these frequencies; its weight is `frequency.nearest`.
  void add(std::size_t row, const IbusFrequency& frequency, const IbusFrequency& userFrequency);
  IbusFrequency frequencyOf(std::size_t row, double weight) const {
    return {weight, row < offsets.size() ? offsets[row] : 0};
  }
  IbusFrequency userFrequencyOf(std::size_t row) const {
    return row < user.size() ? user[row] : IbusFrequency{};
  }
};

// One row of an ibus-table user database: what the user typed and how often.
struct IbusUserRow {
  std::string code;
  std::string word;
  IbusFrequency frequency;
  IbusFrequency userFrequency;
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
// only the user database has becomes an entry); `frequencies` gives the table's own rows
// their user frequencies and what their weights leave out, beside `entries`; its lists
// may be shorter (the rest have 0) or empty. After it, the entries stand in file order as
// the framework orders them, and the table no longer orders by weight. Beside the entries
// it holds at most 44 bytes an entry more, and 2 more for each of the frequency and the
// user frequency where one of them is an integer past 2^53.
void OrderAsIbusCandidates(ForeignTable& table, IbusRowFrequencies frequencies,
                           const std::vector<IbusUserRow>& user, bool tiesByBig5);

}  // namespace mbgen
