#include "interop/rime/RimeCandidateOrder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/Error.h"
#include "base/LargeVector.h"
#include "base/ParallelFor.h"
#include "base/Printable.h"
#include "base/RepeatedTexts.h"
#include "base/ShortKey.h"
#include "base/SortByKey.h"
#include "base/SourceUnits.h"
#include "base/UsableCores.h"

namespace mbgen {

void ReportRepeatedRimeEntry(const ForeignTable& table, const ForeignEntry& entry,
                             ImportReport& report) {
  const std::string_view text = table.word(entry);
  const std::string_view code = table.code(entry);
  report.leaveOut(Loss::Repeated, table.origin(entry),
                  "the text " + QuotedUtf8(text) + " with the code " + QuotedUtf8(code) + " again",
                  text, code);
}

namespace {

constexpr std::uint32_t kLimit = 0xFFFFFFFF;
// How many items ahead a walk of the lists asks for the entries it will read: the
// entries of a list are far apart.
constexpr std::size_t kAhead = 16;

double LogWeight(double w) {
  return std::log(w > 0 ? w : DBL_EPSILON);
}

// An entry as the lists are made, in 12 bytes: the key of its list (a key of at most 7
// bytes as its ShortKey, a longer one by its own number with the top bit set) and its
// place in the order collected. Sorted by key, keeping the order collected within one,
// the items of a list stand together: a table of millions of lists costs the items and a
// second array of them for the sort, where numbering the lists by a table of their keys
// would cost several times that.
struct ListItem {
  std::uint32_t keyLow;
  std::uint32_t keyHigh;
  std::uint32_t index;
  std::uint64_t key() const { return std::uint64_t{keyHigh} << 32 | keyLow; }
};

// The items, filled by the threads that make them: never zeroed first, which one thread
// would do for all.
using ListItems = std::vector<ListItem, UninitialisedAllocator<ListItem>>;

// What rime's syllabifier takes off a reading of a joined input for its syllables at an
// ambiguous joint: a syllable X from `joint` to `end` where some syllable Z from a
// reachable `start` to `end` is also spelled as a syllable Y from `start` to `joint`
// and X (pinyin "duan" as "du" "an": the "an") is marked down by log(1e-10), once for
// each such start. librime 1.8's table lookup adds up the marks of the syllables it
// walks through: of a code of up to three syllables all but the last, of a longer one
// the first three (the rest are matched beside the index, unmarked).
class AmbiguousJoints {
 public:
  static constexpr double kPenalty = -23.025850929940457;  // log(1e-10)

  explicit AmbiguousJoints(const ForeignTable& table) {
    for (const ForeignEntry& e : table.entries) {
      const std::string_view code = table.code(e);
      for (std::size_t b = 0; b < code.size();) {
        std::size_t s = code.find(' ', b);
        if (s == std::string_view::npos) s = code.size();
        if (s > b) {
          syllables_.emplace(code.substr(b, s - b));
          longest_ = std::max(longest_, s - b);
        }
        b = s + 1;
      }
    }
  }

  // The mark of the reading `spaced` (syllables between blanks) of its joined input.
  double credibility(std::string_view spaced) {
    joined_.clear();
    bounds_.assign(1, 0);
    for (std::size_t b = 0; b < spaced.size();) {
      std::size_t s = spaced.find(' ', b);
      if (s == std::string_view::npos) s = spaced.size();
      joined_.append(spaced.substr(b, s - b));
      bounds_.push_back(joined_.size());
      b = s + 1;
    }
    const std::size_t n = bounds_.size() - 1;
    const std::size_t counted = n >= 4 ? 3 : n - 1;
    if (counted == 0) return 0;
    // The places a reading of syllables reaches from the start.
    reach_.assign(joined_.size() + 1, 0);
    reach_[0] = 1;
    for (std::size_t i = 0; i < joined_.size(); ++i) {
      if (reach_[i] == 0) continue;
      for (std::size_t len = 1; len <= longest_ && i + len <= joined_.size(); ++len) {
        if (isSyllable(i, i + len)) reach_[i + len] = 1;
      }
    }
    double credibility = 0;
    for (std::size_t k = 0; k < counted; ++k) {
      const std::size_t joint = bounds_[k];
      const std::size_t end = bounds_[k + 1];
      for (std::size_t start = joint > longest_ ? joint - longest_ : 0; start < joint; ++start) {
        if (reach_[start] != 0 && isSyllable(start, joint) && isSyllable(start, end))
          credibility += kPenalty;
      }
    }
    return credibility;
  }

 private:
  bool isSyllable(std::size_t from, std::size_t to) const {
    return to - from <= longest_ &&
           syllables_.contains(std::string_view(joined_).substr(from, to - from));
  }

  std::unordered_set<std::string_view> syllables_;
  std::size_t longest_ = 0;
  std::string joined_;
  std::vector<std::size_t> bounds_;
  std::vector<char> reach_;
};

class CandidateOrder {
 public:
  CandidateOrder(ForeignTable& table, std::vector<std::uint8_t>& flags, ImportReport& report)
      : table_(table), flags_(flags), report_(report) {}

  void run(bool sortByWeight, bool joinSyllables);

 private:
  // The list an entry is listed in: its code, or for a code of four syllables or more the
  // first three and the blank after them.
  std::string_view listKey(std::size_t i) const {
    const std::string_view code = table_.code(table_.entries[i]);
    if ((flags_[i] & kRimeLongCode) == 0) return code;
    std::size_t end = 0;
    for (int k = 0; k < 3; ++k) end = code.find(' ', end) + 1;
    return code.substr(0, end);
  }
  ListItems listItems() const;
  void orderJoined(LargeVector<std::uint32_t>& placed) const;

  ForeignTable& table_;  // the entries, in the order collected until the end
  std::vector<std::uint8_t>& flags_;
  ImportReport& report_;
  RepeatedTexts repeated_;
};

// The item of each entry that is listed, in the order collected: the keys of up to 7
// bytes made in ranges of the entries at once, each range on a thread of its own; then
// the longer ones numbered in the order they are first met.
ListItems CandidateOrder::listItems() const {
  const std::size_t n = table_.entries.size();
  const std::size_t threads = UsableCores();
  constexpr std::size_t kLeast = std::size_t{1} << 15;
  const std::size_t ranges = std::max<std::size_t>(1, std::min(threads * 4, n / kLeast));
  const auto begin = [&](std::size_t r) { return n * r / ranges; };
  std::vector<std::size_t> at(ranges + 1, 0);  // where each range's items begin
  ParallelFor(threads, ranges, [&](std::size_t r) {
    std::size_t listed = 0;
    for (std::size_t i = begin(r); i < begin(r + 1); ++i) {
      listed += (flags_[i] & kRimeLeftOut) == 0 ? 1 : 0;
    }
    at[r + 1] = listed;
  });
  for (std::size_t r = 0; r < ranges; ++r) at[r + 1] += at[r];
  ListItems items(at[ranges]);
  std::vector<char> longer(ranges, 0);  // of each range: whether it holds a longer key
  ParallelFor(threads, ranges, [&](std::size_t r) {
    std::size_t k = at[r];
    for (std::size_t i = begin(r); i < begin(r + 1); ++i) {
      if ((flags_[i] & kRimeLeftOut) != 0) continue;
      const std::string_view key = listKey(i);
      const std::uint64_t packed = key.size() <= 7 ? ShortKey(key) : 0;
      if (key.size() > 7) longer[r] = 1;
      items[k++] = {static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(packed >> 32),
                    static_cast<std::uint32_t>(i)};
    }
  });
  std::unordered_map<std::string_view, std::uint64_t> longKeys;
  for (std::size_t r = 0; r < ranges; ++r) {
    if (longer[r] == 0) continue;
    for (std::size_t k = at[r]; k < at[r + 1]; ++k) {
      const std::string_view key = listKey(items[k].index);
      if (key.size() <= 7) continue;
      const auto next = static_cast<std::uint64_t>(longKeys.size());
      const std::uint64_t packed =
          longKeys.try_emplace(key, next).first->second | (std::uint64_t{1} << 63);
      items[k].keyLow = static_cast<std::uint32_t>(packed);
      items[k].keyHigh = static_cast<std::uint32_t>(packed >> 32);
    }
  }
  return items;
}

void CandidateOrder::run(bool sortByWeight, bool joinSyllables) {
  const std::size_t n = table_.entries.size();
  if (n >= kLimit) throw Error("the dictionary makes more entries than can be counted");
  // The entries go into lists by their keys, each list in the order collected; each
  // sorted list goes back into the places its entries held, so that the entries stay in
  // the order collected but for the order within a list. A row left out before the
  // lists is in none, and keeps its place.
  ListItems items = listItems();
  {
    ListItems scratch;
    SortByKeyAtOnce(
        items, [](const ListItem& item) { return item.key(); }, scratch, UsableCores());
  }
  LargeVector<std::uint32_t> placed(n);
  std::iota(placed.begin(), placed.end(), 0u);
  std::vector<std::pair<double, std::uint32_t>> kept;
  // The entries given again, with the first entry of their list: told in the order the
  // lists were first met.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeated;
  std::size_t ahead = 0;      // the items up to here have their entries asked for
  std::size_t textAhead = 0;  // and up to here their words, read from those entries
  for (std::size_t begin = 0; begin < items.size();) {
    std::size_t end = begin + 1;
    while (end < items.size() && items[end].key() == items[begin].key()) ++end;
    if (end - begin == 1) {
      begin = end;
      continue;
    }
    for (ahead = std::max(ahead, begin); ahead < std::min(items.size(), end + kAhead); ++ahead) {
      __builtin_prefetch(&table_.entries[items[ahead].index]);
      table_.prefetchWeight(items[ahead].index);
    }
    for (textAhead = std::max(textAhead, begin);
         textAhead < std::min(items.size(), end + kAhead / 2); ++textAhead) {
      const std::uint32_t i = items[textAhead].index;
      if ((flags_[i] & kRimeCheckAgain) != 0) table_.prefetch(table_.entries[i]);
    }
    const std::span<const ListItem> list(items.data() + begin, end - begin);
    // Of one list, a one-syllable code given to the same text again is left out, as
    // rime's collector does.
    // The hash of a text that is to be checked for being given again, else 0.
    const auto hashAt = [&](std::size_t k) -> std::uint32_t {
      const std::uint32_t i = list[k].index;
      return (flags_[i] & kRimeCheckAgain) != 0 ? repeated_.hashOf(table_.word(table_.entries[i]))
                                                : 0;
    };
    const std::vector<char>& dropped = repeated_.find(list.size(), hashAt, [&](std::size_t k) {
      return table_.word(table_.entries[list[k].index]);
    });
    kept.clear();
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (dropped[k] == 0) {
        kept.emplace_back(LogWeight(table_.weight(list[k].index)), list[k].index);
      } else {
        flags_[list[k].index] |= kRimeDropped;
        repeated.emplace_back(list[0].index, list[k].index);
      }
    }
    if (sortByWeight) {
      // The same comparisons, and so the same order of equal weights, as a sort of the
      // entries by their logarithms.
      std::sort(kept.begin(), kept.end(),
                [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    std::size_t k = 0;
    for (const auto& [log, i] : kept) placed[list[k++].index] = i;
    for (std::size_t d = 0; d < list.size(); ++d) {
      if (dropped[d] != 0) placed[list[k++].index] = list[d].index;
    }
    begin = end;
  }
  ListItems().swap(items);
  std::sort(repeated.begin(), repeated.end());
  for (const auto& [first, i] : repeated) {
    if ((flags_[i] & kRimeFromFile) != 0)
      ReportRepeatedRimeEntry(table_, table_.entries[i], report_);
  }
  if (joinSyllables) orderJoined(placed);
  // The entries in the order placed, those given again last and then left out.
  LargeVector<std::uint32_t> target;
  target.reserve(n);
  for (std::uint32_t i : placed) {
    if ((flags_[i] & kRimeDropped) == 0) target.push_back(i);
  }
  const std::size_t keptCount = target.size();
  for (std::uint32_t i : placed) {
    if ((flags_[i] & kRimeDropped) != 0) target.push_back(i);
  }
  LargeVector<std::uint32_t>().swap(placed);
  std::vector<std::uint8_t>().swap(flags_);
  table_.reorder(target, keptCount);
  LargeVector<std::uint32_t>().swap(target);
  if (joinSyllables) {
    for (ForeignEntry& e : table_.entries) {
      const std::string_view code = table_.code(e);
      if (code.find(' ') == std::string_view::npos) continue;
      std::string joined(code);
      std::erase(joined, ' ');
      table_.setCode(e, joined);
    }
  }
  table_.orderByWeight = false;  // the order is made here
}

// Joined, codes of different syllables become one ("bian" and "bi an"). For such an
// input rime's lookup merges the lists of each reading, in the order of their
// syllables: it takes the best head by the reading's mark (AmbiguousJoints) and the
// weight (as the table stores it, a float), and on a tie it goes on with the list it
// took last.
void CandidateOrder::orderJoined(LargeVector<std::uint32_t>& placed) const {
  const LargeVector<ForeignEntry>& entries = table_.entries;
  auto code = [&](std::uint32_t i) { return table_.code(entries[i]); };
  std::vector<std::string> joined(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    joined[i] = code(i);
    std::erase(joined[i], ' ');
  }
  // Places, by joined code; within one, by the syllables (stable: each list keeps its
  // order). A row left out before the lists is in none.
  std::vector<std::uint32_t> places;
  places.reserve(placed.size());
  for (std::uint32_t p = 0; p < placed.size(); ++p) {
    if ((flags_[placed[p]] & kRimeLeftOut) == 0) places.push_back(p);
  }
  std::stable_sort(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = joined[placed[a]].compare(joined[placed[b]]);
    return c != 0 ? c < 0 : code(placed[a]) < code(placed[b]);
  });
  struct List {
    std::size_t begin;
    std::size_t end;
    double credibility;
  };
  std::optional<AmbiguousJoints> joints;  // made for the first input of several readings
  std::vector<List> lists;
  std::vector<std::uint32_t> merged;
  std::vector<std::uint32_t> slots;
  auto entry = [&](std::size_t k) { return placed[places[k]]; };
  for (std::size_t begin = 0; begin < places.size();) {
    std::size_t end = begin + 1;
    lists.assign(1, {begin, begin, 0});
    while (end < places.size() && joined[entry(end)] == joined[entry(begin)]) {
      if (code(entry(end)) != code(entry(end - 1))) {
        lists.back().end = end;
        lists.push_back({end, end, 0});
      }
      ++end;
    }
    lists.back().end = end;
    if (lists.size() > 1) {
      if (!joints) joints.emplace(table_);
      for (List& l : lists) l.credibility = joints->credibility(code(entry(l.begin)));
      // As rime compares the heads: the reading's mark and the weight as stored, a float.
      auto weight = [&](const List& l) {
        return l.credibility +
               static_cast<double>(static_cast<float>(LogWeight(table_.weight(entry(l.begin)))));
      };
      auto better = [&](const List& a, const List& b) {
        if (a.begin >= a.end) return false;
        if (b.begin >= b.end) return true;
        return weight(a) > weight(b);
      };
      // The best list to the front; a later one only when strictly better.
      auto pick = [&](std::size_t from) {
        for (std::size_t k = from + 1; k < lists.size(); ++k) {
          if (better(lists[k], lists[from])) std::swap(lists[k], lists[from]);
        }
      };
      merged.clear();
      std::size_t current = 0;
      pick(current);
      while (current < lists.size()) {
        merged.push_back(entry(lists[current].begin));
        if (++lists[current].begin >= lists[current].end) ++current;
        if (current < lists.size()) pick(current);
      }
      slots.assign(places.begin() + static_cast<std::ptrdiff_t>(begin),
                   places.begin() + static_cast<std::ptrdiff_t>(end));
      std::sort(slots.begin(), slots.end());
      for (std::size_t k = 0; k < slots.size(); ++k) placed[slots[k]] = merged[k];
    }
    begin = end;
  }
}

}  // namespace

void OrderAsRimeCandidates(ForeignTable& table, std::vector<std::uint8_t> flags, bool sortByWeight,
                           bool joinSyllables, ImportReport& report) {
  CandidateOrder(table, flags, report).run(sortByWeight, joinSyllables);
}

}  // namespace mbgen
