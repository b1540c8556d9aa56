#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "interop/ImportReport.h"

namespace mbgen {

// A word and its codes. `leftOut`: a record of another framework's table that no source
// can carry (a word with ASCII or a blank, too long, a code of other keys, a repeat): it
// stands in no table, but it is compared as the file holds it.
struct WordCodes {
  std::u16string word;
  std::vector<std::u16string> codes;  // in the table's order
  bool leftOut = false;
};

struct CodeChange {
  std::u16string word;
  std::vector<std::u16string> oldCodes;
  std::vector<std::u16string> newCodes;
  bool leftOut = false;
};

// A character whose phrase-building code differs: the code the phrase coder builds its
// phrases from, which a table stores beside its entries. None is an empty list. `leftOut`:
// one another framework's table gives and no source can carry.
struct FormationChange {
  std::u16string character;
  std::vector<std::u16string> oldCodes;
  std::vector<std::u16string> newCodes;
  bool leftOut = false;
};

// A word that moved among the words both tables list under a code: its position there,
// from 1, in each table (among all the words of the code).
struct MovedWord {
  std::u16string_view word;
  std::uint32_t oldPosition = 0;
  std::uint32_t newPosition = 0;
};

// A code both tables have whose words they list in another order: the words of the code
// in each table's order (words added or removed there included), the fewest words whose
// move makes the one order the other, and whether the first candidate changed. A
// table's codes in another order are many: these views point into the tables' entries,
// which must outlive it.
struct Reordering {
  std::u16string_view code;
  std::vector<std::u16string_view> oldOrder;
  std::vector<std::u16string_view> newOrder;
  std::vector<MovedWord> moved;  // in the new order
  bool firstChanged = false;
};

// A value of the description that differs: "name", "keys", "maxCodes", "wildcard" or
// "rules" (the rule lines, one a line).
struct DescriptionChange {
  std::string field;
  std::vector<std::u16string> oldValue;
  std::vector<std::u16string> newValue;
};

// What the change does to one character set, each list ascending: the duplicates (covered
// characters whose full code another covered character of the set shares) gained and
// lost, the codes of such groups gained and lost, and the characters whose position at
// their full code is above 1 gained and lost (those that went from first to not first and
// back, and those covered by one table only). The figures of stats are these counts.
struct CharsetChange {
  std::string name;
  std::vector<char32_t> duplicatesGained;
  std::vector<char32_t> duplicatesLost;
  std::vector<std::u16string> groupsGained;
  std::vector<std::u16string> groupsLost;
  std::vector<char32_t> notFirstGained;
  std::vector<char32_t> notFirstLost;

  bool empty() const {
    return duplicatesGained.empty() && duplicatesLost.empty() && groupsGained.empty() &&
           groupsLost.empty() && notFirstGained.empty() && notFirstLost.empty();
  }
};

// Records another framework's table leaves out that cannot be matched, only counted: those
// that hold no word (a line that is no record, an entry without a word), and phrase-
// building codes of characters without an entry when the other table is of another
// format, which has no place for them. `differ` says whether those of the one table are
// other than those of the other (by kind, word and code).
struct UncomparedRecords {
  std::size_t older = 0;
  std::size_t newer = 0;
  bool differ = false;
};

// One input as diff keeps it once read: its description, its entries as the table holds
// them (packed, ContentEntries), what its order is made of, its phrase-building codes and
// the records its import left out. A diff holds two of these, the next input read once
// the one before it is kept; a table given as a temporary is moved in, not copied.
class DiffInput {
 public:
  explicit DiffInput(AnalysedTable table);

  std::size_t size() const { return entries_.size(); }
  std::u16string_view word(std::size_t i) const { return entries_.word(i); }
  std::u16string_view code(std::size_t i) const { return entries_.code(i); }
  // Whether entry a comes before entry b in the table's order (as ComesBefore).
  bool comesBefore(std::size_t a, std::size_t b) const {
    return ComesBefore(bucketOf_, orderedByCode_, a, code(a), b, code(b));
  }

  InputKind kind = InputKind::Source;
  const Format* format = nullptr;
  TableContent content;                // the description and the phrase-building codes; no entries
  std::vector<DroppedRecord> dropped;  // what the import left out (AnalysedTable::report)

 private:
  ContentEntries entries_;
  std::vector<std::uint32_t> bucketOf_;
  bool orderedByCode_ = false;
};

// Records of a diff, in order: first those made one at a time, only as they are asked
// for (two tables that share little differ in millions of words, which are not all held
// at once), then those held as they are. A made record's views point into the tables,
// which must outlive the list.
template <typename Record>
class RecordList {
 public:
  std::size_t size() const { return made_ + held_.size(); }
  bool empty() const { return size() == 0; }
  Record operator[](std::size_t k) const { return k < made_ ? make_(k) : held_[k - made_]; }
  void push_back(Record record) { held_.push_back(std::move(record)); }
  // The records that `make` gives of 0 to count - 1 come first.
  void makeFirst(std::size_t count, std::function<Record(std::size_t)> make) {
    made_ = count;
    make_ = std::move(make);
  }

  struct Iterator {
    const RecordList* list;
    std::size_t k;
    Record operator*() const { return (*list)[k]; }
    Iterator& operator++() {
      ++k;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return k != other.k; }
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  std::size_t made_ = 0;
  std::function<Record(std::size_t)> make_;
  std::vector<Record> held_;
};

struct TableDiff;

// What changed from one table to another, whatever their kinds. A word's codes are
// compared as a list that may hold a code twice; a code is reordered when the words that
// both tables list under it stand in another order. A character's phrase-building code is
// shown where it is not simply one of the codes its changed entries show already. The
// tables are best read `whole` (LoadAnalysedTable), so that their phrase-building codes
// and what an import leaves out are compared too. What the change does is told for each
// of `sets`.
TableDiff DiffTables(const DiffInput& older, const DiffInput& newer,
                     const std::vector<Charset>& sets = {});

// The codes whose words stand in another order, in the new table's order. A table in
// another order has hundreds of thousands: each is made only when asked for, from the
// tables, which must outlive this.
class Reorderings {
 public:
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  Reordering operator[](std::size_t k) const;

  struct Tables;  // the tables and their entries by code

 private:
  friend TableDiff DiffTables(const DiffInput&, const DiffInput&, const std::vector<Charset>&);
  std::shared_ptr<const Tables> tables_;
  // Of each reordered code: its number (one in both tables) and where its words' places
  // in the new order begin in afterOf_, kept from the comparison so that no code's words
  // are matched twice.
  struct Reordered {
    std::uint32_t code;
    std::size_t afterOf;
  };
  std::vector<Reordered> codes_;
  std::vector<std::uint32_t> afterOf_;
};

struct TableDiff {
  RecordList<WordCodes> added;             // words only the new table has, in its order
  RecordList<WordCodes> removed;           // words only the old table has, in its order
  RecordList<CodeChange> changed;          // words of both whose codes differ, in the new order
  std::vector<FormationChange> formation;  // by character
  Reorderings reordered;
  std::vector<DescriptionChange> description;
  std::vector<CharsetChange> charsets;  // of every set given, in their order
  UncomparedRecords uncompared;

  // The charsets follow from the entries: they make no difference of their own.
  bool same() const {
    return added.empty() && removed.empty() && changed.empty() && formation.empty() &&
           reordered.empty() && description.empty() && !uncompared.differ;
  }
  // How many of the added, removed and changed words are records no source carries.
  std::size_t leftOut() const;
};

}  // namespace mbgen
