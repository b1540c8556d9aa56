#include "analysis/TableDiff.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CodePositions.h"
#include "base/Error.h"
#include "base/SeededHash.h"
#include "base/Utf16.h"
#include "interop/ImportReport.h"

namespace mbgen {
namespace {

// The entries of every code, code after code, each code's in file order. The codes are
// numbered once for both tables (NumberCodes), so that a code has one number in each.
struct EntriesByCode {
  std::vector<std::uint32_t> start;  // code number -> first index into `entries`
  std::vector<std::uint32_t> entries;

  EntriesByCode(const std::vector<std::uint32_t>& codeOf, std::size_t codes) {
    start.assign(codes + 1, 0);
    for (const std::uint32_t c : codeOf) ++start[c + 1];
    for (std::size_t c = 0; c < codes; ++c) start[c + 1] += start[c];
    entries.resize(codeOf.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < codeOf.size(); ++i) {
      entries[next[codeOf[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
  std::size_t size(std::uint32_t code) const { return start[code + 1] - start[code]; }
  std::uint32_t at(std::uint32_t code, std::size_t k) const { return entries[start[code] + k]; }
  // The place of `entry`, one of code `code`, among the entries of its code, from 1.
  std::uint32_t position(std::uint32_t code, std::uint32_t entry) const {
    const auto first = entries.begin() + start[code];
    const auto last = entries.begin() + start[code + 1];
    return static_cast<std::uint32_t>(std::lower_bound(first, last, entry) - first) + 1;
  }
};

// The code number of each entry of a table, `ids` numbering the codes it has not seen.
std::vector<std::uint32_t> NumberCodes(const DiffInput& table, CodeNumbers& ids) {
  std::vector<std::uint32_t> codeOf(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    bool added = false;
    codeOf[i] = ids.add(table.code(i), added);
  }
  return codeOf;
}

void Release(std::vector<std::uint32_t>& v) {
  std::vector<std::uint32_t>().swap(v);
}

// Single values are stored as lists of one, in the same form as the rule lines.
void CompareValue(TableDiff& diff, const char* field, const std::u16string& a,
                  const std::u16string& b) {
  if (a != b) diff.description.push_back({field, {a}, {b}});
}

// A set of words of the two tables, each held as an entry that gives it (the new
// table's marked by the top bit), in an open-addressing array of 4 bytes a slot sized once
// for at most `most` words: two tables that share little make tens of millions of words
// to look up. The hash is seeded (HashSeed).
class WordSet {
 public:
  WordSet(const DiffInput& older, const DiffInput& newer, std::size_t most)
      : older_(older), newer_(newer) {
    if (older.size() >= kNew || newer.size() >= kNew) throw Error("too many entries to compare");
    std::size_t slots = 64;
    while (slots * 5 < most * 8) slots *= 2;  // at most 5/8 full
    slots_.assign(slots, kFree);
  }
  void insert(bool isNew, std::uint32_t entry) {
    const std::size_t at = place(isNew ? newer_.word(entry) : older_.word(entry));
    if (slots_[at] == kFree) slots_[at] = isNew ? entry | kNew : entry;
  }
  bool contains(std::u16string_view word) const { return slots_[place(word)] != kFree; }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNew = 0x80000000u;
  std::u16string_view wordOf(std::uint32_t slot) const {
    return (slot & kNew) != 0 ? newer_.word(slot & ~kNew) : older_.word(slot);
  }
  std::size_t place(std::u16string_view word) const {
    const std::size_t mask = slots_.size() - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(word.data()),
                                 word.size() * sizeof(char16_t));
    std::size_t at = FinishHash(MixText(seed_, bytes)) & mask;
    while (slots_[at] != kFree && wordOf(slots_[at]) != word) at = (at + 1) & mask;
    return at;
  }
  const DiffInput& older_;
  const DiffInput& newer_;
  std::uint64_t seed_ = HashSeed();
  std::vector<std::uint32_t> slots_;
};

// The entries of a table whose word `words` holds, sorted by word and, of one word, in
// file order: a word's run of them begins at the first of its entries in file order, and
// ends where the next word begins (end).
struct WordRuns {
  std::vector<std::uint32_t> entries;
  std::vector<bool> begins;  // whether a word's run begins at each place of `entries`

  // `expected`: about how many entries the words hold. They are sorted by a key of their
  // first four units, which orders most of them without reading their words again: a
  // table's millions of words, read at random, cost a miss of the cache each.
  WordRuns(const DiffInput& table, const WordSet& words, std::size_t expected) {
    struct Keyed {
      std::uint64_t key;
      std::uint32_t entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(expected);
    for (std::uint32_t i = 0; i < table.size(); ++i) {
      const std::u16string_view word = table.word(i);
      if (words.contains(word)) keyed.push_back({KeyOfWord(word), i});
    }
    std::sort(keyed.begin(), keyed.end(), [&table](const Keyed& x, const Keyed& y) {
      if (x.key != y.key) return x.key < y.key;
      const int order = table.word(x.entry).compare(table.word(y.entry));
      return order != 0 ? order < 0 : x.entry < y.entry;
    });
    entries.reserve(keyed.size());
    begins.resize(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
      entries.push_back(keyed[k].entry);
      begins[k] = k == 0 || keyed[k].key != keyed[k - 1].key ||
                  table.word(keyed[k].entry) != table.word(keyed[k - 1].entry);
    }
  }
  // The first four units of a word, an absent one as 0: a word that orders before
  // another never has the greater key.
  static std::uint64_t KeyOfWord(std::u16string_view word) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 4; ++k) key = key << 16 | (k < word.size() ? word[k] : 0);
    return key;
  }
  std::u16string_view word(const DiffInput& table, std::uint32_t run) const {
    return table.word(entries[run]);
  }
  std::uint32_t end(std::uint32_t run) const {
    std::uint32_t k = run + 1;
    while (k < entries.size() && !begins[k]) ++k;
    return k;
  }
  // The codes of the run, in the table's order.
  std::vector<std::u16string> codes(const DiffInput& table, std::uint32_t run) const {
    std::vector<std::uint32_t> of(entries.begin() + run, entries.begin() + end(run));
    std::sort(of.begin(), of.end(),
              [&table](std::uint32_t x, std::uint32_t y) { return table.comesBefore(x, y); });
    std::vector<std::u16string> all;
    all.reserve(of.size());
    for (const std::uint32_t e : of) all.emplace_back(table.code(e));
    return all;
  }
  bool sameCodes(const DiffInput& table, std::uint32_t run, std::uint32_t runEnd,
                 const DiffInput& other, const WordRuns& otherRuns, std::uint32_t otherRun,
                 std::uint32_t otherEnd) const {
    if (runEnd - run != otherEnd - otherRun) return false;
    std::vector<std::u16string_view> x, y;
    for (std::size_t k = run; k < runEnd; ++k) x.push_back(table.code(entries[k]));
    for (std::size_t k = otherRun; k < otherEnd; ++k) {
      y.push_back(other.code(otherRuns.entries[k]));
    }
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    return x == y;
  }
};

// The words of `touched` whose codes differ, as the added, removed and changed words of
// the diff: the added and changed in order of their first entry in the new table, the
// removed in the old. Each is made only when it is asked for, from the runs of both
// tables, which the lists keep. `oldExpected` and `newExpected`: about how many entries of
// each table the words hold.
void CompareWords(const DiffInput& older, const DiffInput& newer, const WordSet& touched,
                  std::size_t oldExpected, std::size_t newExpected, TableDiff& diff) {
  struct Runs {
    WordRuns before, after;
    std::vector<std::uint32_t> added, removed;                     // runs after, runs before
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;  // run before, run after
  };
  auto runs = std::make_shared<Runs>(Runs{
      WordRuns(older, touched, oldExpected), WordRuns(newer, touched, newExpected), {}, {}, {}});
  const WordRuns& before = runs->before;
  const WordRuns& after = runs->after;
  const std::size_t oldEnd = before.entries.size();
  const std::size_t newEnd = after.entries.size();
  std::uint32_t i = 0, j = 0;
  while (i < oldEnd || j < newEnd) {
    const int order = i == oldEnd   ? 1
                      : j == newEnd ? -1
                                    : before.word(older, i).compare(after.word(newer, j));
    if (order < 0) {
      runs->removed.push_back(i);
      i = before.end(i);
    } else if (order > 0) {
      runs->added.push_back(j);
      j = after.end(j);
    } else {
      const std::uint32_t iEnd = before.end(i);
      const std::uint32_t jEnd = after.end(j);
      if (!before.sameCodes(older, i, iEnd, newer, after, j, jEnd)) {
        runs->changed.emplace_back(i, j);
      }
      i = iEnd;
      j = jEnd;
    }
  }
  // A run begins at the first of its word's entries in file order.
  auto byFirst = [](const WordRuns& of) {
    return [&of](std::uint32_t x, std::uint32_t y) { return of.entries[x] < of.entries[y]; };
  };
  std::sort(runs->added.begin(), runs->added.end(), byFirst(after));
  std::sort(runs->removed.begin(), runs->removed.end(), byFirst(before));
  std::sort(runs->changed.begin(), runs->changed.end(), [&after](const auto& x, const auto& y) {
    return after.entries[x.second] < after.entries[y.second];
  });
  std::shared_ptr<const Runs> kept = std::move(runs);
  const DiffInput* a = &older;
  const DiffInput* b = &newer;
  diff.added.makeFirst(kept->added.size(), [kept, b](std::size_t k) {
    const std::uint32_t run = kept->added[k];
    return WordCodes{std::u16string(kept->after.word(*b, run)), kept->after.codes(*b, run)};
  });
  diff.removed.makeFirst(kept->removed.size(), [kept, a](std::size_t k) {
    const std::uint32_t run = kept->removed[k];
    return WordCodes{std::u16string(kept->before.word(*a, run)), kept->before.codes(*a, run)};
  });
  diff.changed.makeFirst(kept->changed.size(), [kept, a, b](std::size_t k) {
    const auto [was, now] = kept->changed[k];
    return CodeChange{std::u16string(kept->after.word(*b, now)), kept->before.codes(*a, was),
                      kept->after.codes(*b, now)};
  });
}

// Decimal digits are ASCII, so each char widens to one UTF-16 unit.
std::u16string Utf16Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// UTF-8 of another framework's file as units: a byte that is no part of a character
// stands as the lone surrogate DCXX, as a message shows it (\uDCXX).
std::u16string UnitsOfFile(std::string_view utf8) {
  std::u16string units;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character c = DecodeUtf8(utf8, at);
    if (c.length == 0) {
      units += static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(utf8[at]));
      ++at;
      continue;
    }
    AppendCodePoint(units, c.value);
    at += c.length;
  }
  return units;
}

// Words with their codes, the words in order of first appearance: what a table's records
// that no source carries give, or its left-out phrase-building codes.
struct Listed {
  std::vector<std::u16string> order;
  std::unordered_map<std::u16string, std::vector<std::u16string>> codes;

  void add(std::u16string word, std::u16string code) {
    auto [at, added] = codes.try_emplace(word);
    if (added) order.push_back(std::move(word));
    at->second.push_back(std::move(code));
  }
};

bool IsStemLoss(Loss kind) {
  return kind == Loss::StemNotKey || kind == Loss::StemNoSlot || kind == Loss::StemNoEntry ||
         kind == Loss::StemSecond;
}

// What the import of a table of another framework left out, sorted by what can be
// compared: entries, phrase-building codes, and the rest (by kind, word and code). The
// phrase-building codes a table keeps of characters without an entry (ibus-table's
// goucima of every character) are matched only against a table of the same format: any
// other has no place for them.
struct LeftOut {
  Listed entries;
  Listed stems;
  std::vector<std::tuple<int, std::string, std::string>> uncompared;

  LeftOut(const DiffInput& table, bool stemsCompared) {
    for (const DroppedRecord& r : table.dropped) {
      if (r.word.empty() || (IsStemLoss(r.kind) && !stemsCompared)) {
        uncompared.emplace_back(static_cast<int>(r.kind), r.word, r.code);
      } else if (IsStemLoss(r.kind)) {
        stems.add(UnitsOfFile(r.word), UnitsOfFile(r.code));
      } else {
        entries.add(UnitsOfFile(r.word), UnitsOfFile(r.code));
      }
    }
    std::sort(uncompared.begin(), uncompared.end());
  }
};

bool SameAsLists(std::vector<std::u16string> x, std::vector<std::u16string> y) {
  if (x.size() != y.size()) return false;
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

// Compares the left-out records of both tables, word by word, as the entries are.
void CompareLeftOut(const Listed& older, const Listed& newer, TableDiff& diff) {
  for (const std::u16string& word : newer.order) {
    const std::vector<std::u16string>& now = newer.codes.at(word);
    const auto before = older.codes.find(word);
    if (before == older.codes.end()) {
      diff.added.push_back({word, now, true});
    } else if (!SameAsLists(before->second, now)) {
      diff.changed.push_back({word, before->second, now, true});
    }
  }
  for (const std::u16string& word : older.order) {
    if (!newer.codes.contains(word)) diff.removed.push_back({word, older.codes.at(word), true});
  }
}

void CompareLeftOutStems(const Listed& older, const Listed& newer, TableDiff& diff) {
  std::vector<std::u16string> characters = older.order;
  for (const std::u16string& c : newer.order) {
    if (!older.codes.contains(c)) characters.push_back(c);
  }
  std::sort(characters.begin(), characters.end());
  static const std::vector<std::u16string> kNone;
  for (const std::u16string& c : characters) {
    const auto a = older.codes.find(c);
    const auto b = newer.codes.find(c);
    const std::vector<std::u16string>& x = a == older.codes.end() ? kNone : a->second;
    const std::vector<std::u16string>& y = b == newer.codes.end() ? kNone : b->second;
    if (!SameAsLists(x, y)) diff.formation.push_back({c, x, y, true});
  }
}

// The phrase-building codes the tables store. One that is simply one of the codes of a
// character whose entries changed (added, removed or given other codes) follows from the
// lines that show them; any other is shown.
void CompareFormation(const DiffInput& older, const DiffInput& newer, TableDiff& diff) {
  // Of the words of one unit: a character holds one slot of the table's, so few.
  std::unordered_map<char16_t, WordCodes> added, removed;
  std::unordered_map<char16_t, CodeChange> changed;
  for (const WordCodes& w : diff.added) {
    if (w.word.size() == 1 && !w.leftOut) added.emplace(w.word[0], w);
  }
  for (const WordCodes& w : diff.removed) {
    if (w.word.size() == 1 && !w.leftOut) removed.emplace(w.word[0], w);
  }
  for (const CodeChange& c : diff.changed) {
    if (c.word.size() == 1 && !c.leftOut) changed.emplace(c.word[0], c);
  }
  const std::map<char16_t, std::u16string>& a = older.content.formationCodes;
  const std::map<char16_t, std::u16string>& b = newer.content.formationCodes;
  auto among = [](const std::optional<std::u16string>& code,
                  const std::vector<std::u16string>& codes) {
    return !code || std::find(codes.begin(), codes.end(), *code) != codes.end();
  };
  auto compare = [&](char16_t c, std::optional<std::u16string> x, std::optional<std::u16string> y) {
    if (x == y) return;
    if (const auto w = added.find(c); w != added.end() && !x && among(y, w->second.codes)) return;
    if (const auto w = removed.find(c); w != removed.end() && !y && among(x, w->second.codes)) {
      return;
    }
    if (const auto w = changed.find(c);
        w != changed.end() && among(x, w->second.oldCodes) && among(y, w->second.newCodes)) {
      return;
    }
    FormationChange f{std::u16string(1, c), {}, {}, false};
    if (x) f.oldCodes.push_back(std::move(*x));
    if (y) f.newCodes.push_back(std::move(*y));
    diff.formation.push_back(std::move(f));
  };
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->first < j->first)) {
      compare(i->first, i->second, std::nullopt);
      ++i;
    } else if (i == a.end() || j->first < i->first) {
      compare(j->first, std::nullopt, j->second);
      ++j;
    } else {
      compare(i->first, i->second, j->second);
      ++i;
      ++j;
    }
  }
}

constexpr std::uint32_t kUnmatched = 0xFFFFFFFFu;

// Gives each word of `x` (places into `before`, in the order of their words) the place of
// the same word in `after` of `y` (in the same order), by a walk of both.
void MergeMatched(const std::vector<std::u16string_view>& before,
                  const std::vector<std::u16string_view>& after,
                  const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y,
                  std::vector<std::uint32_t>& afterOf, std::vector<bool>& matched) {
  for (std::size_t i = 0, j = 0; i < x.size() && j < y.size();) {
    const int order = before[x[i]].compare(after[y[j]]);
    if (order < 0) {
      ++i;
    } else if (order > 0) {
      ++j;
    } else {
      afterOf[x[i]] = y[j];
      matched[y[j]] = true;
      ++i;
      ++j;
    }
  }
}

struct HashedWord {
  std::uint64_t hash;
  std::uint32_t place;
  bool operator<(const HashedWord& other) const {
    return hash != other.hash ? hash < other.hash : place < other.place;
  }
};

// The words in the order of their hashes, equal hashes by place; none (false) where two
// different words share a hash.
bool SortedByHash(const std::vector<std::u16string_view>& words, std::uint64_t seed,
                  std::vector<HashedWord>& sorted) {
  sorted.resize(words.size());
  for (std::uint32_t k = 0; k < words.size(); ++k) {
    const std::string_view bytes(reinterpret_cast<const char*>(words[k].data()),
                                 words[k].size() * sizeof(char16_t));
    sorted[k] = {FinishHash(MixText(seed, bytes)), k};
  }
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (sorted[k].hash == sorted[k - 1].hash &&
        words[sorted[k].place] != words[sorted[k - 1].place]) {
      return false;
    }
  }
  return true;
}

// MatchWords by hashes: false, with nothing decided, where two different words of the
// code share a hash.
bool MatchByHash(const std::vector<std::u16string_view>& before,
                 const std::vector<std::u16string_view>& after, std::vector<std::uint32_t>& afterOf,
                 std::vector<bool>& matched) {
  static const std::uint64_t seed = HashSeed();
  std::vector<HashedWord> x, y;
  if (!SortedByHash(before, seed, x) || !SortedByHash(after, seed, y)) return false;
  for (std::size_t i = 0, j = 0; i < x.size() && j < y.size();) {
    if (x[i].hash < y[j].hash) {
      ++i;
    } else if (y[j].hash < x[i].hash) {
      ++j;
    } else if (before[x[i].place] != after[y[j].place]) {
      return false;  // one hash, two words: afterOf is assigned again by the caller
    } else {
      afterOf[x[i].place] = y[j].place;
      matched[y[j].place] = true;
      ++i;
      ++j;
    }
  }
  return true;
}

// Matches the words of one code in two tables: of each word of `before`, the place in
// `after` of the same word by occurrence (the k-th 甲 to the k-th 甲), kUnmatched where
// `after` has no more of it; `matched` says which words of `after` were matched. A code's
// few words are compared pair by pair; a crowded code, sorted.
void MatchWords(const std::vector<std::u16string_view>& before,
                const std::vector<std::u16string_view>& after, std::vector<std::uint32_t>& afterOf,
                std::vector<bool>& matched) {
  afterOf.assign(before.size(), kUnmatched);
  matched.assign(after.size(), false);
  if (before.size() * after.size() <= 4096) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      for (std::size_t j = 0; j < after.size(); ++j) {
        if (matched[j] || before[i] != after[j]) continue;
        matched[j] = true;
        afterOf[i] = static_cast<std::uint32_t>(j);
        break;
      }
    }
    return;
  }
  // Both sorted by a hash of the word, equal hashes by place, and merged: the k-th of a
  // word meets the k-th. Integers sort several times faster than texts; should two
  // different words of the code share a hash, the code is sorted by its texts instead.
  if (MatchByHash(before, after, afterOf, matched)) return;
  afterOf.assign(before.size(), kUnmatched);
  matched.assign(after.size(), false);
  auto byWord = [](const std::vector<std::u16string_view>& words) {
    std::vector<std::uint32_t> order(words.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&words](std::uint32_t x, std::uint32_t y) {
      return words[x] != words[y] ? words[x] < words[y] : x < y;
    });
    return order;
  };
  const std::vector<std::uint32_t> x = byWord(before);
  const std::vector<std::uint32_t> y = byWord(after);
  MergeMatched(before, after, x, y, afterOf, matched);
}

// The fewest words of `before` whose move makes the order of the words both lists hold
// the order after: those off a longest run whose places after (`afterOf`, of MatchWords)
// rise.
std::vector<MovedWord> MovedWords(const std::vector<std::u16string_view>& before,
                                  const std::vector<std::uint32_t>& afterOf) {
  std::vector<std::uint32_t> common;  // the places before of the words matched
  for (std::uint32_t k = 0; k < before.size(); ++k) {
    if (afterOf[k] != kUnmatched) common.push_back(k);
  }
  // A longest rising run of the places after, by patience.
  std::vector<std::size_t> tails, previous(common.size(), SIZE_MAX);
  for (std::size_t k = 0; k < common.size(); ++k) {
    const std::uint32_t place = afterOf[common[k]];
    const auto at =
        std::lower_bound(tails.begin(), tails.end(), place,
                         [&](std::size_t t, std::uint32_t v) { return afterOf[common[t]] < v; });
    if (at != tails.begin()) previous[k] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(k);
    } else {
      *at = k;
    }
  }
  std::vector<bool> stays(common.size(), false);
  for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = previous[k]) {
    stays[k] = true;
  }
  std::vector<MovedWord> moved;
  for (std::size_t k = 0; k < common.size(); ++k) {
    if (stays[k]) continue;
    moved.push_back({before[common[k]], common[k] + 1, afterOf[common[k]] + 1});
  }
  std::sort(moved.begin(), moved.end(),
            [](const MovedWord& x, const MovedWord& y) { return x.newPosition < y.newPosition; });
  return moved;
}

// Each character's full code (its longest, of equals the first in the table's order) and
// its position there, for the characters of the sets.
struct FullCodes {
  std::unordered_map<char32_t, std::uint32_t> entryOf;

  FullCodes(const DiffInput& table, const std::unordered_set<char32_t>& wanted) {
    for (std::uint32_t i = 0; i < table.size(); ++i) {
      const char32_t c = SingleCharacter(table.word(i));
      if (c == 0 || !wanted.contains(c)) continue;
      const auto [at, added] = entryOf.try_emplace(c, i);
      if (added) continue;
      const std::uint32_t held = at->second;
      const std::size_t length = table.code(i).size();
      const std::size_t longest = table.code(held).size();
      if (GivesFullCode(length, longest,
                        [&table, i, held] { return table.comesBefore(i, held); })) {
        at->second = i;
      }
    }
  }
};

// One table's view of a set: its duplicates, its groups' codes and its characters not
// first at their full code.
struct SetView {
  std::vector<char32_t> duplicates;
  std::vector<std::u16string> groups;
  std::vector<char32_t> notFirst;

  SetView(const DiffInput& table, const CodeNumbers& ids, const EntriesByCode& byCode,
          const FullCodes& full, const Charset& set) {
    std::unordered_map<std::u16string_view, std::uint32_t> atCode;
    std::vector<std::pair<char32_t, std::uint32_t>> covered;
    for (const char32_t c : set.characters) {
      const auto found = full.entryOf.find(c);
      if (found == full.entryOf.end()) continue;
      covered.emplace_back(c, found->second);
      ++atCode[table.code(found->second)];
      const std::uint32_t code = ids.find(table.code(found->second));
      if (byCode.position(code, found->second) > 1) notFirst.push_back(c);
    }
    for (const auto& [c, entry] : covered) {
      if (atCode.at(table.code(entry)) > 1) duplicates.push_back(c);
    }
    for (const auto& [code, n] : atCode) {
      if (n > 1) groups.emplace_back(code);
    }
    std::sort(groups.begin(), groups.end());
  }
};

template <typename T>
std::vector<T> Without(const std::vector<T>& these, const std::vector<T>& those) {
  std::vector<T> left;
  std::set_difference(these.begin(), these.end(), those.begin(), those.end(),
                      std::back_inserter(left));
  return left;
}

}  // namespace

DiffInput::DiffInput(AnalysedTable table)
    : kind(table.kind),
      format(table.format),
      content(std::move(table.content)),
      dropped(table.report.dropped()),
      entries_(std::move(content.entries)),
      bucketOf_(std::move(table.bucketOf)),
      orderedByCode_(table.orderedByCode) {
  content.entries.release();
}

struct Reorderings::Tables {
  const DiffInput& older;
  const DiffInput& newer;
  EntriesByCode oldByCode;
  EntriesByCode newByCode;

  std::vector<std::u16string_view> words(const DiffInput& table, const EntriesByCode& byCode,
                                         std::uint32_t code) const {
    std::vector<std::u16string_view> all;
    all.reserve(byCode.size(code));
    for (std::size_t k = 0; k < byCode.size(code); ++k) {
      all.push_back(table.word(byCode.at(code, k)));
    }
    return all;
  }
};

Reordering Reorderings::operator[](std::size_t k) const {
  const std::uint32_t oldId = codes_[k].code;
  const std::uint32_t newId = oldId;  // one number in both
  const Tables& t = *tables_;
  Reordering r;
  r.code = t.newer.code(t.newByCode.at(newId, 0));
  r.oldOrder = t.words(t.older, t.oldByCode, oldId);
  r.newOrder = t.words(t.newer, t.newByCode, newId);
  const auto places = afterOf_.begin() + static_cast<std::ptrdiff_t>(codes_[k].afterOf);
  const std::vector<std::uint32_t> afterOf(places,
                                           places + static_cast<std::ptrdiff_t>(r.oldOrder.size()));
  r.moved = MovedWords(r.oldOrder, afterOf);
  r.firstChanged = r.oldOrder.front() != r.newOrder.front();
  return r;
}

std::size_t TableDiff::leftOut() const {
  std::size_t n = 0;
  for (const WordCodes& w : added) n += w.leftOut ? 1 : 0;
  for (const WordCodes& w : removed) n += w.leftOut ? 1 : 0;
  for (const CodeChange& c : changed) n += c.leftOut ? 1 : 0;
  return n;
}

TableDiff DiffTables(const DiffInput& older, const DiffInput& newer,
                     const std::vector<Charset>& sets) {
  TableDiff diff;
  const TableContent& a = older.content;
  const TableContent& b = newer.content;  // the descriptions
  CompareValue(diff, "name", a.name, b.name);
  CompareValue(diff, "keys", a.keys, b.keys);
  CompareValue(diff, "maxCodes", Utf16Number(a.maxCodes), Utf16Number(b.maxCodes));
  CompareValue(diff, "wildcard", a.wildcard ? std::u16string(1, a.wildcard) : u"",
               b.wildcard ? std::u16string(1, b.wildcard) : u"");
  if (a.ruleLines != b.ruleLines) diff.description.push_back({"rules", a.ruleLines, b.ruleLines});

  // The codes of both numbered once, the old table's first; each entry's number is held
  // only until its table's entries are grouped by code.
  CodeNumbers ids(0);
  std::vector<std::uint32_t> oldCodeOf = NumberCodes(older, ids);
  std::vector<std::uint32_t> newCodeOf = NumberCodes(newer, ids);
  EntriesByCode oldGroups(oldCodeOf, ids.size());
  Release(oldCodeOf);
  EntriesByCode newGroups(newCodeOf, ids.size());
  Release(newCodeOf);
  auto tables = std::make_shared<Reorderings::Tables>(
      Reorderings::Tables{older, newer, std::move(oldGroups), std::move(newGroups)});
  const EntriesByCode& oldByCode = tables->oldByCode;
  const EntriesByCode& newByCode = tables->newByCode;

  // Words that lost or gained a code: the only words whose codes can differ. A code that
  // lists the same words in both is matched word for word (the k-th 甲 to the k-th 甲);
  // only the words left over are looked at further, so that a table in another order
  // costs little more than the same table. The entries that give them are gathered first,
  // so that the set of their words is sized once.
  std::vector<std::uint32_t> oldTouched, newTouched;
  auto touch = [](std::vector<std::uint32_t>& touched, const EntriesByCode& byCode,
                  std::uint32_t code) {
    for (std::size_t k = 0; k < byCode.size(code); ++k) touched.push_back(byCode.at(code, k));
  };
  std::vector<Reorderings::Reordered> reorders;
  std::vector<std::uint32_t> reorderedAfterOf;  // the places of their words
  std::vector<std::u16string_view> before, after;
  std::vector<std::uint32_t> afterOf;
  std::vector<bool> matched;
  for (std::uint32_t id = 0; id < ids.size(); ++id) {
    if (oldByCode.size(id) == 0 || newByCode.size(id) == 0) {
      touch(oldTouched, oldByCode, id);
      touch(newTouched, newByCode, id);
      continue;
    }
    bool same = oldByCode.size(id) == newByCode.size(id);
    for (std::size_t k = 0; same && k < oldByCode.size(id); ++k) {
      same = older.word(oldByCode.at(id, k)) == newer.word(newByCode.at(id, k));
    }
    if (same) continue;
    before.clear();
    after.clear();
    for (std::size_t k = 0; k < oldByCode.size(id); ++k) {
      before.push_back(older.word(oldByCode.at(id, k)));
    }
    for (std::size_t k = 0; k < newByCode.size(id); ++k) {
      after.push_back(newer.word(newByCode.at(id, k)));
    }
    MatchWords(before, after, afterOf, matched);
    bool inOrder = true;
    std::uint32_t last = 0;
    bool any = false;
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (afterOf[k] == kUnmatched) {
        oldTouched.push_back(oldByCode.at(id, k));
        continue;
      }
      if (any && afterOf[k] < last) inOrder = false;
      last = afterOf[k];
      any = true;
    }
    for (std::size_t k = 0; k < after.size(); ++k) {
      if (!matched[k]) newTouched.push_back(newByCode.at(id, k));
    }
    if (!inOrder) {
      reorders.push_back({id, reorderedAfterOf.size()});
      reorderedAfterOf.insert(reorderedAfterOf.end(), afterOf.begin(), afterOf.end());
    }
  }
  if (!oldTouched.empty() || !newTouched.empty()) {
    // A table most of whose entries are touched has most of them in the runs.
    auto expected = [](const DiffInput& table, std::size_t touched) {
      return touched * 2 > table.size() ? table.size() : touched;
    };
    const std::size_t oldExpected = expected(older, oldTouched.size());
    const std::size_t newExpected = expected(newer, newTouched.size());
    WordSet touched(older, newer, oldTouched.size() + newTouched.size());
    for (const std::uint32_t e : oldTouched) touched.insert(false, e);
    for (const std::uint32_t e : newTouched) touched.insert(true, e);
    Release(oldTouched);
    Release(newTouched);
    CompareWords(older, newer, touched, oldExpected, newExpected, diff);
  }

  // Reorderings, in the order of the new table's codes.
  std::sort(reorders.begin(), reorders.end(), [&](const auto& x, const auto& y) {
    return newer.comesBefore(newByCode.at(x.code, 0), newByCode.at(y.code, 0));
  });
  diff.reordered.codes_ = std::move(reorders);
  diff.reordered.afterOf_ = std::move(reorderedAfterOf);
  diff.reordered.tables_ = std::move(tables);

  const bool oneFormat = older.kind == InputKind::Foreign && newer.kind == InputKind::Foreign &&
                         older.format == newer.format;
  const LeftOut oldLeftOut(older, oneFormat);
  const LeftOut newLeftOut(newer, oneFormat);
  CompareLeftOut(oldLeftOut.entries, newLeftOut.entries, diff);
  CompareFormation(older, newer, diff);
  CompareLeftOutStems(oldLeftOut.stems, newLeftOut.stems, diff);
  diff.uncompared = {oldLeftOut.uncompared.size(), newLeftOut.uncompared.size(),
                     oldLeftOut.uncompared != newLeftOut.uncompared};

  if (!sets.empty()) {
    std::unordered_set<char32_t> wanted;
    for (const Charset& set : sets) wanted.insert(set.characters.begin(), set.characters.end());
    const FullCodes oldFull(older, wanted);
    const FullCodes newFull(newer, wanted);
    for (const Charset& set : sets) {
      const SetView x(older, ids, oldByCode, oldFull, set);
      const SetView y(newer, ids, newByCode, newFull, set);
      diff.charsets.push_back({set.name, Without(y.duplicates, x.duplicates),
                               Without(x.duplicates, y.duplicates), Without(y.groups, x.groups),
                               Without(x.groups, y.groups), Without(y.notFirst, x.notFirst),
                               Without(x.notFirst, y.notFirst)});
    }
  }
  return diff;
}

}  // namespace mbgen
