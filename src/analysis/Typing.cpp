/*
 * Turns a code and its candidate position into the keys actually struck, then rates those keys one
 * by one and in pairs. Hands and fingers come from a layout held in the code, while equivalences
 * and loads are parsed from text built into the program. Each of these tables is a function-local
 * static, built once on first use, even with several threads calling, and only read afterwards.
 * Malformed data therefore throws std::logic_error from the first lookup that needs it, not at
 * program start.
 */
#include "analysis/Typing.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "analysis/TypingData.h"
#include "base/TextLines.h"

namespace mbgen {

// Compares against CommitRuleName, so each spelling stands in one place; a new rule must also join
// this list to be found. The match is exact, case included.
std::optional<CommitRule> CommitRuleNamed(std::string_view name) {
  for (const CommitRule rule :
       {CommitRule::kMaxLength, CommitRule::kUnique, CommitRule::kNone, CommitRule::kAll}) {
    if (name == CommitRuleName(rule)) return rule;
  }
  return std::nullopt;
}

const char* CommitRuleName(CommitRule rule) {
  switch (rule) {
    case CommitRule::kMaxLength:
      return "maxlen";
    case CommitRule::kUnique:
      return "unique";
    case CommitRule::kNone:
      return "none";
    case CommitRule::kAll:
      return "all";
  }
  // Reached only by a value that is none of the four enumerators, such as one made by a cast.
  return "maxlen";
}

// Position 0 is treated like position 1. From the 4th on only the last digit is typed: position 10
// gives '0' and position 12 gives '2'.
std::u16string TypedString(std::u16string_view code, std::uint32_t position, bool commitsItself) {
  std::u16string typed(code);
  if (position <= 1) {
    if (!commitsItself) typed += kTypedSpace;
  } else if (position == 2) {
    typed += u';';
  } else if (position == 3) {
    typed += u'\'';
  } else {
    typed += static_cast<char16_t>(u'0' + position % 10);
  }
  return typed;
}

namespace {

// Folds ASCII capitals only; every other key passes through unchanged.
char16_t Folded(char16_t key) {
  return key >= u'A' && key <= u'Z' ? static_cast<char16_t>(key - u'A' + u'a') : key;
}

// The places of the keys below 128, from the rows of each hand, centre first.
const std::array<KeyPlace, 128>& Places() {
  static const std::array<KeyPlace, 128> places = [] {
    std::array<KeyPlace, 128> result{};
    // Indexed by the column counted from the centre, so no row below may hold more than seven
    // keys. The last three columns all belong to the pinky.
    constexpr Finger kFingerOfColumn[] = {Finger::kIndex, Finger::kIndex, Finger::kMiddle,
                                          Finger::kRing,  Finger::kPinky, Finger::kPinky,
                                          Finger::kPinky};
    // A key's index in its string is its column and the string's index is its row: 'r' in "trewq"
    // gets row 1, column 1, the left index finger. Keys in no string keep the default place, with
    // no hand and no finger.
    const auto hand = [&](Hand side, std::initializer_list<std::string_view> rows) {
      std::uint8_t row = 0;
      for (const std::string_view keys : rows) {
        for (std::size_t column = 0; column < keys.size(); ++column) {
          result[static_cast<unsigned char>(keys[column])] = {side, kFingerOfColumn[column], row,
                                                              static_cast<std::uint8_t>(column)};
        }
        ++row;
      }
    };
    hand(Hand::kLeft, {"54321", "trewq", "gfdsa", "bvcxz"});
    hand(Hand::kRight, {"67890-=", "yuiop[]", "hjkl;'", "nm,./"});
    return result;
  }();
  return places;
}

// The rows of a data file that are not comments, split at tabs.
std::vector<std::vector<std::string_view>> DataRows(std::string_view text) {
  std::vector<std::vector<std::string_view>> rows;
  ForEachLine(text, 1, [&](std::string_view line, std::size_t) {
    if (line.empty() || line.front() == '#') return true;
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
      fields.push_back(line.substr(0, tab));
      line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    rows.push_back(std::move(fields));
    return true;
  });
  return rows;
}

// The whole field must be one number: an empty field, a leading blank or anything left after the
// digits throws. std::from_chars ignores the locale, so the decimal sign is a point everywhere.
double Number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::logic_error("a number of the typing data does not read: " + std::string(text));
  }
  return value;
}

// The index of a key in the data (a letter of either case, the typed space as `_`), or
// -1 for a key the data do not name.
class DataKeys {
 public:
  // Indexes are handed out in order of first appearance and a repeated key gets its old one:
  // adding a, b, a returns 0, 1, 0.
  int add(char key) {
    const auto k = static_cast<unsigned char>(key);
    if (k >= 128) throw std::logic_error("a key of the typing data is not ASCII");
    if (index_[k] < 0) {
      index_[k] = static_cast<int>(keys_.size());
      keys_ += static_cast<char16_t>(k);
    }
    return index_[k];
  }
  // The index of a key as the data name it.
  int at(char key) const { return index_[static_cast<unsigned char>(key) & 0x7F]; }
  // The index of a key of a typed string.
  int find(char16_t key) const {
    // Tested before the space is mapped to '_', so that an underscore really typed does not pick
    // up the figures of the space.
    if (key == u'_') return -1;
    if (key == kTypedSpace) key = u'_';
    key = Folded(key);
    return key < 128 ? index_[key] : -1;
  }
  std::size_t size() const { return keys_.size(); }
  const std::u16string& keys() const { return keys_; }

 private:
  std::array<int, 128> index_ = [] {
    std::array<int, 128> none{};
    none.fill(-1);
    return none;
  }();
  std::u16string keys_;
};

struct EquivalenceTable {
  DataKeys keys;
  std::vector<double> pairs;  // keys.size() squared, first key major
};

const EquivalenceTable& Equivalences() {
  static const EquivalenceTable table = [] {
    EquivalenceTable t;
    const auto rows = DataRows(PairEquivalenceData());
    // The first pass only collects keys. The row width n of the square must be final before any
    // pair is stored, since the position a * n + b depends on it.
    for (const auto& row : rows) {
      if (row.size() != 2 || row[0].size() != 2) {
        throw std::logic_error("a line of the pair equivalences is not KEYKEY, a tab, a number");
      }
      t.keys.add(row[0][0]);
      t.keys.add(row[0][1]);
    }
    const std::size_t n = t.keys.size();
    // Pairs the data leave out keep 0. The order of the keys counts: "ab" and "ba" have separate
    // cells.
    t.pairs.assign(n * n, 0.0);
    for (const auto& row : rows) {
      const auto a = static_cast<std::size_t>(t.keys.at(row[0][0]));
      const auto b = static_cast<std::size_t>(t.keys.at(row[0][1]));
      t.pairs[a * n + b] = Number(row[1]);
    }
    return t;
  }();
  return table;
}

struct LoadTable {
  DataKeys keys;
  std::vector<KeyLoad> loads;
};

const LoadTable& Loads() {
  static const LoadTable table = [] {
    LoadTable t;
    for (const auto& row : DataRows(KeyDistributionData())) {
      if (row.size() != 4 || row[0].size() != 1) {
        throw std::logic_error("a line of the key distribution is not KEY and three numbers");
      }
      // A new key's index equals the number of loads so far; a repeated key returns a smaller one.
      // This keeps keys and loads in step, which KeyLoadOf relies on when it uses the key's index
      // for the loads.
      if (static_cast<std::size_t>(t.keys.add(row[0][0])) != t.loads.size()) {
        throw std::logic_error("a key of the key distribution is named twice");
      }
      // The file gives the ideal share in percent: 8.5 becomes 0.085. The two penalties are taken
      // as they are.
      t.loads.push_back({Number(row[1]) / 100, Number(row[2]), Number(row[3])});
    }
    return t;
  }();
  return table;
}

}  // namespace

KeyPlace PlaceOfKey(char16_t key) {
  // Row 4 lies below the bottom letter row, which is 3.
  if (key == kTypedSpace) return {Hand::kNeither, Finger::kThumb, 4, 0};
  key = Folded(key);
  return key < 128 ? Places()[key] : KeyPlace{};
}

PairFlags FlagsOfPair(char16_t first, char16_t second) {
  const KeyPlace a = PlaceOfKey(first), b = PlaceOfKey(second);
  PairFlags flags;
  if (a.hand == Hand::kNeither || b.hand == Hand::kNeither) return flags;
  if (a.hand != b.hand) {
    flags.differentHands = true;
    return flags;
  }
  flags.sameHand = true;
  flags.sameKey = Folded(first) == Folded(second);
  // A repeat is left out here, so it never counts as a same-finger pair or a jump.
  if (a.finger == b.finger && !flags.sameKey) {
    flags.sameFinger = true;
    const int rows = a.row > b.row ? a.row - b.row : b.row - a.row;
    const int columns = a.column > b.column ? a.column - b.column : b.column - a.column;
    // 'r' and 'v' are two rows apart, a big jump; 'f' and 'g' share a row in adjacent columns, a
    // small one. 'p' and ']' share a row but lie two columns apart, so they get neither flag.
    flags.bigJump = rows >= 2;
    flags.smallJump = rows == 1 || (rows == 0 && columns == 1);
  }
  const auto pinkyWith = [](const KeyPlace& p, const KeyPlace& q) {
    return p.finger == Finger::kPinky &&
           (q.finger == Finger::kPinky || q.finger == Finger::kRing || q.finger == Finger::kMiddle);
  };
  flags.pinky = pinkyWith(a, b) || pinkyWith(b, a);
  // Rows grow downwards, so the larger row is the lower key: 'c' (row 3) with 'r' (row 1) is
  // awkward, 'd' (row 2) with 'r' is not. Both orders are tried, as either key may come first.
  const auto longFingerBelow = [](const KeyPlace& p, const KeyPlace& q) {
    return (p.finger == Finger::kMiddle || p.finger == Finger::kRing) && p.row >= q.row + 2;
  };
  flags.awkward = longFingerBelow(a, b) || longFingerBelow(b, a);
  return flags;
}

double PairEquivalence(char16_t first, char16_t second) {
  const EquivalenceTable& table = Equivalences();
  const int a = table.keys.find(first), b = table.keys.find(second);
  if (a < 0 || b < 0) return 0;
  return table.pairs[static_cast<std::size_t>(a) * table.keys.size() + static_cast<std::size_t>(b)];
}

KeyLoad KeyLoadOf(char16_t key) {
  const LoadTable& table = Loads();
  const int k = table.keys.find(key);
  return k < 0 ? KeyLoad{} : table.loads[static_cast<std::size_t>(k)];
}

std::u16string KeyLoadKeys() {
  // A copy, so that putting the space back in place of '_' leaves the shared table, which find()
  // searches, unchanged.
  std::u16string keys = Loads().keys.keys();
  for (char16_t& key : keys) {
    if (key == u'_') key = kTypedSpace;
  }
  return keys;
}

}  // namespace mbgen
