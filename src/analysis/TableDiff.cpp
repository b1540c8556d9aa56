/*
 * Compares two tables by their descriptions, by the codes of each word and by the order of words
 * within a code. DiffTables first groups each table's entries by code and compares the codes one
 * by one. Words at codes that differ are then looked up in both whole tables, which sorts them
 * into added, removed and changed. Codes held by both with different word lists are checked last
 * for a change of order. The word and code views used on the way point into the two tables.
 */
#include "analysis/TableDiff.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CodePositions.h"

namespace mbgen {
namespace {

// The entries of every code, code after code, each code's in file order.
struct EntriesByCode {
  std::vector<std::uint32_t> start;  // code number -> first index into `entries`
  std::vector<std::uint32_t> entries;

  // A counting sort: running sums of the counts give each code's start, then the entries are
  // placed in one pass. Counts {2, 1} give starts {0, 2, 3}, and codeOf {0, 1, 0} gives entries
  // {0, 2, 1}. The extra start at the end lets size() work for the last code too.
  EntriesByCode(const CodePositions& positions) {
    start.resize(positions.entriesAt.size() + 1);
    for (std::size_t c = 0; c < positions.entriesAt.size(); ++c) {
      start[c + 1] = start[c] + positions.entriesAt[c];
    }
    entries.resize(positions.codeOf.size());
    // The next free place of each code, a copy because `start` must stay as it is. Entries are
    // taken in file order, so each code's entries stay in that order.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < positions.codeOf.size(); ++i) {
      entries[next[positions.codeOf[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
  std::size_t size(std::uint32_t code) const { return start[code + 1] - start[code]; }
  std::uint32_t at(std::uint32_t code, std::size_t k) const { return entries[start[code] + k]; }
};

std::vector<std::u16string> WordsAt(const AnalysedTable& table, const EntriesByCode& byCode,
                                    std::uint32_t code) {
  std::vector<std::u16string> words;
  for (std::size_t k = 0; k < byCode.size(code); ++k) {
    words.push_back(table.content.entries[byCode.at(code, k)].word);
  }
  return words;
}

// The words of `order` that the other list holds as well, as many times as both hold them.
std::vector<std::u16string> Common(const std::vector<std::u16string>& order,
                                   const std::vector<std::u16string>& other) {
  // How many copies of each word are still unmatched. With order A B A C and other A C, the first
  // A and the C are kept; the second A finds 0 left.
  std::unordered_map<std::u16string_view, std::size_t> left;
  for (const std::u16string& w : other) ++left[w];
  std::vector<std::u16string> kept;
  for (const std::u16string& w : order) {
    const auto found = left.find(w);
    if (found == left.end() || found->second == 0) continue;
    --found->second;
    kept.push_back(w);
  }
  return kept;
}

// Single values are stored as lists of one, in the same form as the rule lines.
void CompareValue(TableDiff& diff, const char* field, const std::u16string& a,
                  const std::u16string& b) {
  if (a != b) diff.description.push_back({field, {a}, {b}});
}

// The codes of every word in `words`, each word's in the table's order, and the words in
// order of first appearance.
struct CodesOfWords {
  std::unordered_map<std::u16string_view, std::vector<std::u16string>> codes;
  std::vector<std::u16string_view> order;
};

// Scans the whole table, so a word gets all its codes and not only those at codes that differ. The
// result's views point into `table`, which must outlive it.
CodesOfWords Collect(const AnalysedTable& table,
                     const std::unordered_set<std::u16string_view>& words) {
  std::unordered_map<std::u16string_view, std::vector<std::uint32_t>> found;
  CodesOfWords result;
  for (std::size_t i = 0; i < table.content.entries.size(); ++i) {
    const ContentEntry& e = table.content.entries[i];
    if (!words.contains(e.word)) continue;
    auto [at, added] = found.try_emplace(e.word);
    if (added) result.order.push_back(e.word);
    at->second.push_back(static_cast<std::uint32_t>(i));
  }
  // This map has no set order, which is why the words' order was recorded apart during the scan.
  for (auto& [word, indexes] : found) {
    std::stable_sort(indexes.begin(), indexes.end(), [&table](std::uint32_t x, std::uint32_t y) {
      return ComesBefore(table, x, y);
    });
    std::vector<std::u16string>& codes = result.codes[word];
    for (std::uint32_t i : indexes) codes.push_back(table.content.entries[i].code);
  }
  return result;
}

// Decimal digits are ASCII, so each char widens to one UTF-16 unit.
std::u16string Utf16Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

TableDiff DiffTables(const AnalysedTable& older, const AnalysedTable& newer) {
  TableDiff diff;
  const TableContent& a = older.content;
  const TableContent& b = newer.content;
  CompareValue(diff, "name", a.name, b.name);
  CompareValue(diff, "keys", a.keys, b.keys);
  CompareValue(diff, "maxCodes", Utf16Number(a.maxCodes), Utf16Number(b.maxCodes));
  // A wildcard of 0 means none and is compared as an empty text, not as a text holding a zero
  // unit.
  CompareValue(diff, "wildcard", a.wildcard ? std::u16string(1, a.wildcard) : u"",
               b.wildcard ? std::u16string(1, b.wildcard) : u"");
  if (a.ruleLines != b.ruleLines) diff.description.push_back({"rules", a.ruleLines, b.ruleLines});

  const CodePositions oldPositions = ComputeCodePositions(older);
  const CodePositions newPositions = ComputeCodePositions(newer);
  const EntriesByCode oldByCode(oldPositions);
  const EntriesByCode newByCode(newPositions);

  // Words at a code that is not the same in both: the only words whose codes can differ.
  std::unordered_set<std::u16string_view> touched;
  // Only codes that both tables have, since a code on one side alone has no order to compare.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> differing;  // old code, new code
  auto touch = [&touched](const AnalysedTable& t, const EntriesByCode& byCode, std::uint32_t code) {
    for (std::size_t k = 0; k < byCode.size(code); ++k) {
      touched.insert(t.content.entries[byCode.at(code, k)].word);
    }
  };
  // Marks the new codes that the old table has as well; those left unmarked afterwards exist only
  // in the new table.
  std::vector<bool> newSeen(newPositions.entriesAt.size());
  for (std::uint32_t oldId = 0; oldId < oldPositions.codeIds.size(); ++oldId) {
    const std::uint32_t newId = newPositions.codeIds.find(oldPositions.codeIds.code(oldId));
    if (newId == CodeNumbers::kNone) {
      touch(older, oldByCode, oldId);
      continue;
    }
    newSeen[newId] = true;
    // The same words in another order count as different here. They are touched as well, but drop
    // out below when their codes prove equal.
    bool same = oldByCode.size(oldId) == newByCode.size(newId);
    for (std::size_t k = 0; same && k < oldByCode.size(oldId); ++k) {
      same = a.entries[oldByCode.at(oldId, k)].word == b.entries[newByCode.at(newId, k)].word;
    }
    if (same) continue;
    touch(older, oldByCode, oldId);
    touch(newer, newByCode, newId);
    differing.emplace_back(oldId, newId);
  }
  for (std::uint32_t id = 0; id < newSeen.size(); ++id) {
    if (!newSeen[id]) touch(newer, newByCode, id);
  }

  if (!touched.empty()) {
    const CodesOfWords oldCodes = Collect(older, touched);
    const CodesOfWords newCodes = Collect(newer, touched);
    for (const std::u16string_view word : newCodes.order) {
      const std::vector<std::u16string>& now = newCodes.codes.at(word);
      const auto before = oldCodes.codes.find(word);
      if (before == oldCodes.codes.end()) {
        diff.added.push_back({std::u16string(word), now});
        continue;
      }
      // Sorted copies are compared, so a word with codes "ab", "cd" that now has "cd", "ab" is
      // unchanged, while a code held twice instead of once is a change. The lists reported keep
      // the table's order.
      std::vector<std::u16string> x = before->second, y = now;
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      if (x != y) diff.changed.push_back({std::u16string(word), before->second, now});
    }
    // Words in both tables were dealt with above, so only those missing from the new one remain.
    for (const std::u16string_view word : oldCodes.order) {
      if (!newCodes.codes.contains(word)) {
        diff.removed.push_back({std::u16string(word), oldCodes.codes.at(word)});
      }
    }
  }

  // Reorderings, in the order of the new table's codes.
  std::sort(differing.begin(), differing.end(), [&](const auto& x, const auto& y) {
    // A code is placed by its first entry, which exists because every code number comes from an
    // entry.
    return ComesBefore(newer, newByCode.at(x.second, 0), newByCode.at(y.second, 0));
  });
  for (const auto& [oldId, newId] : differing) {
    std::vector<std::u16string> before = WordsAt(older, oldByCode, oldId);
    std::vector<std::u16string> after = WordsAt(newer, newByCode, newId);
    // Both sides hold the same words the same number of times, so they differ only in order. Old A
    // B and new B A C give A B against B A, a reordering; old A B and new A C B give A B twice, so
    // the added C alone is none.
    if (Common(before, after) == Common(after, before)) continue;
    // The full lists are reported, with the words that only one table has at this code.
    diff.reordered.push_back(
        {b.entries[newByCode.at(newId, 0)].code, std::move(before), std::move(after)});
  }
  return diff;
}

}  // namespace mbgen
