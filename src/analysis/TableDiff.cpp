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

// The entries of every code, code after code, each code's in file order.
struct EntriesByCode {
  std::vector<std::uint32_t> start;  // code number -> first index into `entries`
  std::vector<std::uint32_t> entries;

  EntriesByCode(const CodePositions& positions) {
    start.resize(positions.entriesAt.size() + 1);
    for (std::size_t c = 0; c < positions.entriesAt.size(); ++c) {
      start[c + 1] = start[c] + positions.entriesAt[c];
    }
    entries.resize(positions.codeOf.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < positions.codeOf.size(); ++i) {
      entries[next[positions.codeOf[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
  std::size_t size(std::uint32_t code) const { return start[code + 1] - start[code]; }
  std::uint32_t at(std::uint32_t code, std::size_t k) const { return entries[start[code] + k]; }
};

void CompareValue(TableDiff& diff, const char* field, const std::u16string& a,
                  const std::u16string& b) {
  if (a != b) diff.description.push_back({field, {a}, {b}});
}

// A set of words (views into the tables) in an open-addressing table of their numbers, 4
// bytes a slot: a set of nodes costs a node and a bucket each, and two tables that share
// little make millions of words to look up. The hash is seeded (HashSeed).
class WordSet {
 public:
  bool empty() const { return words_.empty(); }
  void insert(std::u16string_view word) {
    if ((words_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t at = place(word);
    if (slots_[at] != kFree) return;
    slots_[at] = static_cast<std::uint32_t>(words_.size());
    words_.push_back(word);
  }
  bool contains(std::u16string_view word) const {
    return !slots_.empty() && slots_[place(word)] != kFree;
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
  std::size_t place(std::u16string_view word) const {
    const std::size_t mask = slots_.size() - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(word.data()),
                                 word.size() * sizeof(char16_t));
    std::size_t at = FinishHash(MixText(seed_, bytes)) & mask;
    while (slots_[at] != kFree && words_[slots_[at]] != word) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), kFree);
    for (std::uint32_t k = 0; k < words_.size(); ++k) slots_[place(words_[k])] = k;
  }
  std::uint64_t seed_ = HashSeed();
  std::vector<std::uint32_t> slots_;
  std::vector<std::u16string_view> words_;
};

// The entries of a table whose word `words` holds, sorted by word and, of one word, in the
// table's order; and each word's run of them, with the first of its entries in file order.
struct WordRuns {
  struct Run {  // of the places in `entries`; a measure takes below 10^8 entries
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t first = 0;
  };
  std::vector<std::uint32_t> entries;
  std::vector<Run> runs;

  WordRuns(const DiffInput& table, const WordSet& words) {
    for (std::uint32_t i = 0; i < table.size(); ++i) {
      if (words.contains(table.word(i))) entries.push_back(i);
    }
    std::sort(entries.begin(), entries.end(), [&table](std::uint32_t x, std::uint32_t y) {
      const int order = table.word(x).compare(table.word(y));
      return order != 0 ? order < 0 : table.comesBefore(x, y);
    });
    for (std::uint32_t k = 0; k < entries.size();) {
      Run run{k, k + 1, entries[k]};
      while (run.end < entries.size() && table.word(entries[run.end]) == table.word(entries[k])) {
        run.first = std::min(run.first, entries[run.end]);
        ++run.end;
      }
      runs.push_back(run);
      k = run.end;
    }
  }
  std::u16string_view word(const DiffInput& table, const Run& run) const {
    return table.word(entries[run.begin]);
  }
  std::vector<std::u16string> codes(const DiffInput& table, const Run& run) const {
    std::vector<std::u16string> all;
    for (std::size_t k = run.begin; k < run.end; ++k) all.emplace_back(table.code(entries[k]));
    return all;
  }
  bool sameCodes(const DiffInput& table, const Run& run, const DiffInput& other,
                 const WordRuns& otherRuns, const Run& otherRun) const {
    if (run.end - run.begin != otherRun.end - otherRun.begin) return false;
    std::vector<std::u16string_view> x, y;
    for (std::size_t k = run.begin; k < run.end; ++k) x.push_back(table.code(entries[k]));
    for (std::size_t k = otherRun.begin; k < otherRun.end; ++k) {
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
// tables, which the lists keep.
void CompareWords(const DiffInput& older, const DiffInput& newer, const WordSet& touched,
                  TableDiff& diff) {
  struct Runs {
    WordRuns before, after;
    std::vector<std::uint32_t> added, removed;                     // runs after, runs before
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;  // run before, run after
  };
  auto runs =
      std::make_shared<Runs>(Runs{WordRuns(older, touched), WordRuns(newer, touched), {}, {}, {}});
  const WordRuns& before = runs->before;
  const WordRuns& after = runs->after;
  std::uint32_t i = 0, j = 0;
  while (i < before.runs.size() || j < after.runs.size()) {
    const int order =
        i == before.runs.size() ? 1
        : j == after.runs.size()
            ? -1
            : before.word(older, before.runs[i]).compare(after.word(newer, after.runs[j]));
    if (order < 0) {
      runs->removed.push_back(i++);
    } else if (order > 0) {
      runs->added.push_back(j++);
    } else {
      if (!before.sameCodes(older, before.runs[i], newer, after, after.runs[j])) {
        runs->changed.emplace_back(i, j);
      }
      ++i;
      ++j;
    }
  }
  auto byFirst = [](const WordRuns& of) {
    return [&of](std::uint32_t x, std::uint32_t y) { return of.runs[x].first < of.runs[y].first; };
  };
  std::sort(runs->added.begin(), runs->added.end(), byFirst(after));
  std::sort(runs->removed.begin(), runs->removed.end(), byFirst(before));
  std::sort(runs->changed.begin(), runs->changed.end(), [&after](const auto& x, const auto& y) {
    return after.runs[x.second].first < after.runs[y.second].first;
  });
  std::shared_ptr<const Runs> kept = std::move(runs);
  const DiffInput* a = &older;
  const DiffInput* b = &newer;
  diff.added.makeFirst(kept->added.size(), [kept, b](std::size_t k) {
    const WordRuns::Run& run = kept->after.runs[kept->added[k]];
    return WordCodes{std::u16string(kept->after.word(*b, run)), kept->after.codes(*b, run)};
  });
  diff.removed.makeFirst(kept->removed.size(), [kept, a](std::size_t k) {
    const WordRuns::Run& run = kept->before.runs[kept->removed[k]];
    return WordCodes{std::u16string(kept->before.word(*a, run)), kept->before.codes(*a, run)};
  });
  diff.changed.makeFirst(kept->changed.size(), [kept, a, b](std::size_t k) {
    const WordRuns::Run& was = kept->before.runs[kept->changed[k].first];
    const WordRuns::Run& now = kept->after.runs[kept->changed[k].second];
    return CodeChange{std::u16string(kept->after.word(*b, now)), kept->before.codes(*a, was),
                      kept->after.codes(*b, now)};
  });
}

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
  // Both sorted by word, equal words by place: the k-th of a word meets the k-th.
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
      const std::size_t length = table.code(i).size();
      const std::size_t longest = table.code(at->second).size();
      if (GivesFullCode(length, longest, [&] { return table.comesBefore(i, at->second); })) {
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

  SetView(const DiffInput& table, const CodePositions& positions, const FullCodes& full,
          const Charset& set) {
    std::unordered_map<std::u16string_view, std::uint32_t> atCode;
    std::vector<std::pair<char32_t, std::uint32_t>> covered;
    for (const char32_t c : set.characters) {
      const auto found = full.entryOf.find(c);
      if (found == full.entryOf.end()) continue;
      covered.emplace_back(c, found->second);
      ++atCode[table.code(found->second)];
      if (positions.position[found->second] > 1) notFirst.push_back(c);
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

DiffInput::DiffInput(const AnalysedTable& table)
    : kind(table.kind),
      format(table.format),
      dropped(table.report.dropped()),
      bucketOf_(table.bucketOf),
      orderedByCode_(table.orderedByCode) {
  const TableContent& c = table.content;
  content.name = c.name;
  content.keys = c.keys;
  content.maxCodes = c.maxCodes;
  content.wildcard = c.wildcard;
  content.ruleLines = c.ruleLines;
  content.stems = c.stems;
  content.formationCodes = c.formationCodes;
  std::size_t units = 0;
  for (const ContentEntry& e : c.entries) {
    // A word or a code of a table holds at most a few dozen units; the text stays far
    // below 2^32 units below the 10^8 entries a measure takes.
    if (e.word.size() > 0xFFFF || e.code.size() > 0xFFFF) {
      throw Error("an entry is too long to compare");
    }
    units += e.word.size() + e.code.size();
  }
  if (units > 0xFFFFFFFFu) throw Error("the entries are too long to compare");
  text_.reserve(units);
  entries_.reserve(c.entries.size());
  for (const ContentEntry& e : c.entries) {
    Entry packed;
    packed.word = static_cast<std::uint32_t>(text_.size());
    packed.wordLength = static_cast<std::uint16_t>(e.word.size());
    text_ += e.word;
    packed.code = static_cast<std::uint32_t>(text_.size());
    packed.codeLength = static_cast<std::uint16_t>(e.code.size());
    text_ += e.code;
    entries_.push_back(packed);
  }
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
  const auto [oldId, newId] = codes_[k];
  const Tables& t = *tables_;
  Reordering r;
  r.code = t.newer.code(t.newByCode.at(newId, 0));
  r.oldOrder = t.words(t.older, t.oldByCode, oldId);
  r.newOrder = t.words(t.newer, t.newByCode, newId);
  std::vector<std::uint32_t> afterOf;
  std::vector<bool> matched;
  MatchWords(r.oldOrder, r.newOrder, afterOf, matched);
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

  auto positionsOf = [](const DiffInput& table) {
    return CodePositionsOf(table.size(), [&table](std::size_t i) { return table.code(i); });
  };
  const CodePositions oldPositions = positionsOf(older);
  const CodePositions newPositions = positionsOf(newer);
  auto tables = std::make_shared<Reorderings::Tables>(
      Reorderings::Tables{older, newer, EntriesByCode(oldPositions), EntriesByCode(newPositions)});
  const EntriesByCode& oldByCode = tables->oldByCode;
  const EntriesByCode& newByCode = tables->newByCode;

  // Words that lost or gained a code: the only words whose codes can differ. A code that
  // lists the same words in both is matched word for word (the k-th 甲 to the k-th 甲);
  // only the words left over are looked at further, so that a table in another order
  // costs little more than the same table.
  WordSet touched;
  auto touch = [&touched](const DiffInput& t, const EntriesByCode& byCode, std::uint32_t code) {
    for (std::size_t k = 0; k < byCode.size(code); ++k) {
      touched.insert(t.word(byCode.at(code, k)));
    }
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reorders;  // old code, new code
  std::vector<std::u16string_view> before, after;
  std::vector<std::uint32_t> afterOf;
  std::vector<bool> matched;
  std::vector<bool> newSeen(newPositions.entriesAt.size());
  for (std::uint32_t oldId = 0; oldId < oldPositions.codeIds.size(); ++oldId) {
    const std::uint32_t newId = newPositions.codeIds.find(oldPositions.codeIds.code(oldId));
    if (newId == CodeNumbers::kNone) {
      touch(older, oldByCode, oldId);
      continue;
    }
    newSeen[newId] = true;
    bool same = oldByCode.size(oldId) == newByCode.size(newId);
    for (std::size_t k = 0; same && k < oldByCode.size(oldId); ++k) {
      same = older.word(oldByCode.at(oldId, k)) == newer.word(newByCode.at(newId, k));
    }
    if (same) continue;
    before.clear();
    after.clear();
    for (std::size_t k = 0; k < oldByCode.size(oldId); ++k) {
      before.push_back(older.word(oldByCode.at(oldId, k)));
    }
    for (std::size_t k = 0; k < newByCode.size(newId); ++k) {
      after.push_back(newer.word(newByCode.at(newId, k)));
    }
    MatchWords(before, after, afterOf, matched);
    bool inOrder = true;
    std::uint32_t last = 0;
    bool any = false;
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (afterOf[k] == kUnmatched) {
        touched.insert(before[k]);
        continue;
      }
      if (any && afterOf[k] < last) inOrder = false;
      last = afterOf[k];
      any = true;
    }
    for (std::size_t k = 0; k < after.size(); ++k) {
      if (!matched[k]) touched.insert(after[k]);
    }
    if (!inOrder) reorders.emplace_back(oldId, newId);
  }
  for (std::uint32_t id = 0; id < newSeen.size(); ++id) {
    if (!newSeen[id]) touch(newer, newByCode, id);
  }

  if (!touched.empty()) CompareWords(older, newer, touched, diff);

  // Reorderings, in the order of the new table's codes.
  std::sort(reorders.begin(), reorders.end(), [&](const auto& x, const auto& y) {
    return newer.comesBefore(newByCode.at(x.second, 0), newByCode.at(y.second, 0));
  });
  diff.reordered.codes_ = std::move(reorders);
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
      const SetView x(older, oldPositions, oldFull, set);
      const SetView y(newer, newPositions, newFull, set);
      diff.charsets.push_back({set.name, Without(y.duplicates, x.duplicates),
                               Without(x.duplicates, y.duplicates), Without(y.groups, x.groups),
                               Without(x.groups, y.groups), Without(y.notFirst, x.notFirst),
                               Without(x.notFirst, y.notFirst)});
    }
  }
  return diff;
}

}  // namespace mbgen
