#include "interop/SourceFromForeignTable.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <unordered_set>

#include "base/Error.h"
#include "base/LargeBlock.h"
#include "base/LargeVector.h"
#include "base/ParallelFor.h"
#include "base/Printable.h"
#include "base/RepeatedTexts.h"
#include "base/SortByKey.h"
#include "base/SourceUnits.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "format/CodeTableLayout.h"
#include "format/CompareSortKeys.h"
#include "format/Limits.h"
#include "interop/SourceLimits.h"
#include "source/Description.h"
#include "source/DescriptionBlock.h"
#include "source/EntryLines.h"
#include "source/KeySet.h"
#include "source/ReadDescription.h"

namespace mbgen {
namespace {

constexpr std::size_t kLongestName = layout::kNameUnits;

std::string Show(std::u16string_view text) {
  return Quoted(text);
}

// The keys of a source in the order of a compile's codes.
constexpr FoldedCodeOrder kKeyOrder(kKeyCharacters);

class SourceBuilder {
 public:
  SourceBuilder(const ForeignTable& table, const SourceOptions& options, ImportReport& report)
      : table_(table), options_(options), report_(report) {}

  ImportedSource run() {
    keepEntries();
    if (items_.empty()) throw Error("no entry of the table can be written as a source entry");
    orderEntries();
    keepStems();
    addImplicitStems();
    chooseKeys();
    const std::u16string name = sourceName();
    GiveBackFreedLargeBlocks();  // the source's units come from the heap
    writeDescription(name);
    writeEntries();
    checkReadsBack();
    ImportedSource result;
    result.units = std::move(units_);
    result.entries = order_.size();
    return result;
  }

 private:
  std::string_view word(std::uint32_t i) const { return table_.word(table_.entries[i]); }
  std::string_view code(std::uint32_t i) const { return table_.code(table_.entries[i]); }

  // Why an entry cannot stand in a source, reported; empty when it can, `word` and `code`
  // then holding its texts in UTF-16.
  std::string entryFault(std::size_t i, std::u16string& word, std::u16string& code,
                         bool report) const {
    const ForeignEntry& e = table_.entries[i];
    const auto [word8, code8] = table_.textsOf(e);
    word.clear();
    code.clear();
    AppendUtf16(word, word8);
    AppendUtf16(code, code8);
    if (word.empty()) {
      if (report) {
        report_.leaveOut(Loss::NoWord, table_.origin(e), "an entry without a word", word8, code8);
      }
      return "no word";
    }
    if (code.empty()) {
      if (report) {
        report_.leaveOutWith(
            Loss::NoCode, table_.origin(e),
            [&] { return "the word " + Show(word) + " has no code"; }, word8, code8);
      }
      return "no code";
    }
    Loss kind{};
    std::string fault = SourceWordFault(word, kind);
    if (fault.empty()) fault = SourceCodeFault(code, kind, "code");
    if (!fault.empty() && report) report_.leaveOut(kind, table_.origin(e), fault, word8, code8);
    return fault;
  }

  // The entries a source can hold, in `items_` (in file order yet); the texts of the
  // others are checked and reported. The entries are checked in ranges at once, each range
  // on a thread of its own, and the faults reported after, in file order.
  void keepEntries() {
    const std::size_t count = table_.entries.size();
    unit_.assign(count, 0);
    lineUnits_.assign(count, 0);
    struct Range {
      std::size_t begin = 0, end = 0;
      std::size_t kept = 0, keptBytes = 0, longest = 0;
      std::array<bool, 128> keys{};
    };
    std::vector<Range> ranges(rangesFor(count));
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      std::tie(ranges[r].begin, ranges[r].end) = ShareOf(r, ranges.size(), count);
    }
    ParallelFor(threads_, ranges.size(), [&](std::size_t r) {
      Range& range = ranges[r];
      std::u16string word;
      std::u16string code;
      constexpr std::size_t kAhead = 8;  // texts far apart in the store are fetched early
      for (std::size_t i = range.begin; i < range.end; ++i) {
        if (i + kAhead < range.end) {
          table_.prefetch(table_.entries[i + kAhead]);
        }
        if (!entryFault(i, word, code, false).empty()) continue;
        // A code kept is of key characters only: its UTF-8 bytes are its units.
        range.longest = std::max(range.longest, code.size());
        for (char16_t u : code) range.keys[u] = true;
        ++range.kept;
        range.keptBytes += table_.word(table_.entries[i]).size() + code.size();
        lineUnits_[i] = static_cast<std::uint8_t>(word.size() + code.size() + 2);
        unit_[i] = word.size() == 1 ? word[0] : 0;
      }
    });
    std::vector<std::size_t> at(ranges.size());
    std::size_t kept = 0;
    {
      std::u16string word;
      std::u16string code;
      for (std::size_t r = 0; r < ranges.size(); ++r) {
        const Range& range = ranges[r];
        for (std::size_t i = range.begin; i < range.end; ++i) {
          if (lineUnits_[i] == 0) entryFault(i, word, code, true);
        }
        longest_ = std::max(longest_, range.longest);
        for (std::size_t u = 0; u < codeKeys_.size(); ++u) codeKeys_[u] |= range.keys[u];
        keptBytes_ += range.keptBytes;
        at[r] = kept;
        kept += range.kept;
      }
    }
    items_.resize(kept);
    ParallelFor(threads_, ranges.size(), [&](std::size_t r) {
      std::size_t k = at[r];
      for (std::size_t i = ranges[r].begin; i < ranges[r].end; ++i) {
        if (lineUnits_[i] == 0) continue;
        const std::uint64_t key = kKeyOrder.packed(code(static_cast<std::uint32_t>(i)));
        items_[k++] = {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32),
                       static_cast<std::uint32_t>(i)};
      }
    });
  }

  // The ranges that work on `count` items is cut into: enough for the threads, none so
  // small that starting it costs more than it does.
  std::size_t rangesFor(std::size_t count) const {
    constexpr std::size_t kLeast = 1 << 15;
    return std::max<std::size_t>(1, std::min(threads_ * 4, count / kLeast));
  }

  // Where the sorted items are cut into ranges for the threads: at the ends of runs of
  // codes that share their first 10 keys, which never span two ranges. The first cut is
  // 0, the last the number of items.
  std::vector<std::size_t> cutsBetweenRuns() const {
    const std::size_t count = items_.size();
    const std::size_t pieces = rangesFor(count);
    std::vector<std::size_t> cuts{0};
    for (std::size_t r = 1; r < pieces; ++r) {
      std::size_t at = std::max(cuts.back(), count * r / pieces);
      while (at > 0 && at < count && (items_[at].key() >> 4) == (items_[at - 1].key() >> 4)) ++at;
      if (at > cuts.back() && at < count) cuts.push_back(at);
    }
    cuts.push_back(count);
    return cuts;
  }

  void keepStems() {
    // The characters that the source keeps an entry of (no repeated entry is the only
    // one of its word).
    std::vector<bool> single(0x10000, false);
    for (const char16_t u : unit_) {
      if (u != 0) single[u] = true;
    }
    for (const ForeignStem& s : table_.stems) {
      const std::u16string character = Utf16FromUtf8(s.character);
      const std::u16string code = Utf16FromUtf8(s.code);
      const auto what = [&] {
        return "the phrase-building code " + Show(code) + " of " + Show(character);
      };
      if (character.size() != 1 || layout::CharSlot(character[0]) == 0) {
        report_.leaveOutWith(
            Loss::StemNoSlot, s.origin,
            [&] {
              return what() +
                     ": a source keeps phrase-building codes only for single characters of the "
                     "ranges a table has slots for";
            },
            s.character, s.code);
        continue;
      }
      // A phrase-building code is typed with the table's own keys, those its codes use.
      bool keys = !code.empty();
      for (char16_t u : code) keys = keys && u < codeKeys_.size() && codeKeys_[u];
      if (!keys) {
        report_.leaveOutWith(
            Loss::StemNotKey, s.origin, [&] { return what() + " is no code of the table's keys"; },
            s.character, s.code);
        continue;
      }
      if (!single[character[0]]) {
        report_.leaveOutWith(
            Loss::StemNoEntry, s.origin,
            [&] { return what() + ": the table keeps no entry of the character to carry it"; },
            s.character, s.code);
        continue;
      }
      const auto placed = stems_.emplace(character[0], code);
      const std::u16string& kept = placed.first->second;
      if (!placed.second && kept != code) {
        report_.leaveOutWith(
            Loss::StemSecond, s.origin,
            [&] {
              return what() + ": the character has " + Show(kept) +
                     " already, and a source keeps one";
            },
            s.character, s.code);
      }
    }
    keepEncoderStems(single);
  }

  // A character with several codes and no phrase-building code that the source keeps
  // gets the code its framework's encoder takes, where the table names it and the source
  // keeps that code.
  void keepEncoderStems(const std::vector<bool>& single) {
    if (table_.encoderStems.empty()) return;
    // The characters that may get one (0 for a stem of no such character); then the
    // entries the source keeps of each of them, counted into place by character.
    std::vector<char16_t> characterOf(table_.encoderStems.size(), 0);
    std::vector<bool> wanted(0x10000, false);
    for (std::size_t k = 0; k < characterOf.size(); ++k) {
      const std::u16string character = Utf16FromUtf8(table_.encoderStems[k].character);
      if (character.size() == 1 && layout::CharSlot(character[0]) != 0 &&
          !stems_.contains(character[0])) {
        characterOf[k] = character[0];
        wanted[character[0]] = true;
      }
    }
    const auto keptOf = [&](std::uint32_t i) {
      const char16_t u = unit_[i];
      return kept_[i] && u != 0 && single[u] && wanted[u];
    };
    std::vector<std::uint32_t> starts(0x10001, 0);
    for (std::uint32_t i = 0; i < kept_.size(); ++i) {
      if (keptOf(i)) ++starts[unit_[i] + 1];
    }
    for (std::size_t u = 1; u < starts.size(); ++u) starts[u] += starts[u - 1];
    std::vector<std::uint32_t> entries(starts.back());
    {
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      for (std::uint32_t i = 0; i < kept_.size(); ++i) {
        if (keptOf(i)) entries[next[unit_[i]]++] = i;
      }
    }
    for (std::size_t k = 0; k < characterOf.size(); ++k) {
      const char16_t c = characterOf[k];
      if (c == 0 || stems_.contains(c)) continue;
      const std::string& wantedCode = table_.encoderStems[k].code;
      const auto first = entries.begin() + starts[c];
      const auto last = entries.begin() + starts[c + 1];
      if (last - first < 2) continue;
      if (std::any_of(first, last, [&](std::uint32_t i) { return code(i) == wantedCode; })) {
        stems_.emplace(c, Utf16FromUtf8(wantedCode));
      }
    }
  }

  // A character with several codes and no phrase-building code of its own gets the one
  // its framework's encoder takes: a compile would otherwise store a mixture of its codes,
  // a later line writing over the first units of an earlier one.
  void addImplicitStems() {
    if (table_.implicitStem == ImplicitStem::None) return;
    struct Codes {
      std::uint32_t chosen;  // the entry whose code is taken
      bool several = false;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::vector<Codes> codes(0x10000, Codes{kNone});    // by character
    for (std::uint32_t i = 0; i < kept_.size(); ++i) {  // in the order of the file
      const char16_t u = unit_[i];
      if (!kept_[i] || u == 0 || layout::CharSlot(u) == 0) continue;
      Codes& c = codes[u];
      if (c.chosen == kNone) {
        c.chosen = i;
        continue;
      }
      const std::string_view chosen = code(c.chosen);
      if (chosen == code(i)) continue;
      c.several = true;
      if (code(i).size() > chosen.size()) c.chosen = i;
    }
    for (std::size_t u = 0; u < codes.size(); ++u) {
      if (codes[u].several) {
        stems_.try_emplace(static_cast<char16_t>(u), Utf16FromUtf8(code(codes[u].chosen)));
      }
    }
  }

  // The order of the source: by code as a compile orders, within one code by weight
  // where the table orders so, then in file order. The same word with the same code a
  // second time adds nothing: the first in this order stays.
  void orderEntries() {
    const bool byWeight = table_.orderByWeight;
    // Codes of at most 10 keys are told apart by their numbers alone; longer ones with the
    // same first 10 keys by their texts.
    const auto longer = [](const Item& item) {
      return FoldedCodeOrder::LongerThanPacked(item.key());
    };
    const auto sameCode = [&](const Item& a, const Item& b) {
      if (a.key() != b.key()) return false;
      return !longer(a) || code(a.index) == code(b.index);
    };
    const auto before = [&](const Item& a, const Item& b) {
      if ((a.key() >> 4) != (b.key() >> 4)) return a.key() < b.key();
      if (longer(a) || longer(b)) {
        const int c = CompareCodesAsCompiled(code(a.index), code(b.index));
        if (c != 0) return c < 0;
      }
      if (byWeight) {
        const double wa = table_.weight(a.index);
        const double wb = table_.weight(b.index);
        if (wa != wb) return wa > wb;
      }
      return a.index < b.index;
    };
    // The items stand in file order: sorted by their keys, keeping that order among equal
    // ones, they are in the order above but where codes share their first 10 keys or the
    // weights decide; such runs are sorted again, each on its own.
    {
      Items scratch;
      SortByKeyAtOnce(
          items_, [](const Item& item) { return item.key(); }, scratch, threads_);
    }
    // Those runs sorted again, and the items marked whose word an earlier one of the same
    // code has: in ranges of the items at once, each cut where a run ends.
    LargeVector<std::uint8_t> repeated(items_.size(), 0);
    const std::vector<std::size_t> cuts = cutsBetweenRuns();
    ParallelFor(threads_, cuts.size() - 1, [&](std::size_t r) {
      const std::size_t from = cuts[r];
      const std::size_t to = cuts[r + 1];
      for (std::size_t begin = from; begin < to;) {
        std::size_t end = begin + 1;
        bool again = byWeight || longer(items_[begin]);
        while (end < to && (items_[end].key() >> 4) == (items_[begin].key() >> 4)) {
          again = again || longer(items_[end]);
          ++end;
        }
        if (again && end - begin > 1) {
          std::sort(items_.begin() + static_cast<std::ptrdiff_t>(begin),
                    items_.begin() + static_cast<std::ptrdiff_t>(end), before);
        }
        begin = end;
      }
      // The same word with the same code again is left out, the first in this order kept.
      // The words of one code are compared where their hashes agree: a hostile table may
      // give one code to all its entries.
      RepeatedTexts texts;
      std::size_t begin = from;
      while (begin < to) {
        std::size_t end = begin + 1;
        while (end < to && sameCode(items_[begin], items_[end])) ++end;
        // The words of a code are far apart: each is asked for some before it is hashed,
        // its entry some before that (of the codes that follow too).
        constexpr std::size_t kAhead = 16;
        const auto hashAt = [&](std::size_t k) {
          const std::size_t at = begin + k;
          if (at + kAhead < to) {
            __builtin_prefetch(&table_.entries[items_[at + kAhead].index]);
          }
          if (at + kAhead / 2 < to) {
            table_.prefetch(table_.entries[items_[at + kAhead / 2].index]);
          }
          return texts.hashOf(word(items_[at].index));
        };
        const std::vector<char>& again = texts.find(
            end - begin, hashAt, [&](std::size_t k) { return word(items_[begin + k].index); });
        for (std::size_t k = begin; k < end; ++k) repeated[k] = again[k - begin];
        begin = end;
      }
    });
    order_.reserve(items_.size());
    for (std::size_t k = 0; k < items_.size(); ++k) {
      const std::uint32_t i = items_[k].index;
      if (repeated[k] == 0) {
        order_.push_back(i);
        continue;
      }
      const ForeignEntry& given = table_.entries[i];
      report_.leaveOutWith(
          Loss::Repeated, table_.origin(given),
          [&] {
            return "the word " + Show(Utf16FromUtf8(word(i))) + " with the code " +
                   Show(Utf16FromUtf8(code(i))) + " again";
          },
          word(i), code(i));
    }
    Items().swap(items_);
    kept_.assign(table_.entries.size(), false);
    for (std::uint32_t i : order_) kept_[i] = true;
  }

  void chooseKeys() {
    const std::array<bool, 128>& used = codeKeys_;
    for (auto& [character, code] : stems_) {
      if (code.size() > longest_) {
        report_.warn({}, "the phrase-building code " + Show(code) + " of " +
                             Show(std::u16string(1, character)) + " is cut to " +
                             std::to_string(longest_) + " keys, the longest code of the table");
        code.resize(longest_);
      }
    }
    for (char16_t c : kKeyCharacters) {
      if (used[c]) keys_ += c;
    }
    // A value beginning with "ce" makes its line a rule line (keys c, e and more, with no
    // a, b or d). The reader orders the keys anyway: the c goes last.
    if (keys_.starts_with(u"ce")) std::rotate(keys_.begin(), keys_.begin() + 1, keys_.end());
    std::u16string notKeys;
    for (char16_t u : Utf16FromUtf8(table_.declaredKeys)) {
      if (!IsKeyCharacter(u) && notKeys.find(u) == std::u16string::npos) notKeys += u;
    }
    if (!notKeys.empty()) {
      report_.warn(table_.declaredKeysOrigin,
                   "the declared keys hold " + Show(notKeys) +
                       ", which are no keys of a source; codes holding them are left out");
    }
    if (options_.wildcard) {
      wildcard_ = *options_.wildcard;
      if (wildcard_ < used.size() && used[wildcard_]) {
        report_.warn({}, "the wildcard key " + Show(std::u16string(1, wildcard_)) +
                             " is also a key of the codes: typed, it matches any key");
      }
      return;
    }
    if (!used[u'z']) {
      wildcard_ = u'z';
      return;
    }
    // The keys no code uses, those the frameworks give no meaning first: ' stands between
    // syllables in pinyin, digits select candidates, - = , . [ ] turn pages, ` begins a
    // reverse lookup in rime. A wildcard of '-' would begin an argument as an option does:
    // the last choice. Where the codes use every key, the wildcard is ?, no key of a
    // source, which ibus-table's tables type as their wildcard too.
    static constexpr std::u16string_view kByPreference = u"\\;/`[],.1234567890='-";
    for (char16_t c : kByPreference) {
      if (used[c]) continue;
      wildcard_ = c;
      report_.warn({},
                   "the codes use z, so the wildcard key is " + Show(std::u16string(1, c)) +
                       ", the first key no code uses of \\ ; / ` [ ] , . 0-9 = ' - (the keys "
                       "the frameworks give a meaning last)",
                   ImportFix::ChooseWildcard);
      return;
    }
    wildcard_ = u'?';
    report_.warn({},
                 "the codes use every key character, so the wildcard key is '?', which is no "
                 "key of a source",
                 ImportFix::ChooseWildcard);
  }

  std::u16string sourceName() {
    std::u16string name = Utf16FromUtf8(options_.name.value_or(table_.name));
    const std::u16string asGiven = name;
    bool controls = false;
    for (char16_t& u : name) {
      if (u < 0x20 || u == 0x7F) {
        u = u' ';
        controls = true;
      }
    }
    if (controls)
      report_.warn({}, "the name " + Show(asGiven) +
                           " holds control characters, "
                           "written as blanks");
    if (name.empty()) {
      name = Utf16FromUtf8(options_.fallbackName);
      if (name.size() > kLongestName) name.resize(kLongestName);
      report_.warn({}, "the table has no name; it is named " + Show(name) + " after its file");
    }
    if (name.size() > kLongestName) {
      std::size_t cut = kLongestName;
      if (IsHighSurrogate(name[cut - 1])) --cut;  // a pair is not cut in two
      name.resize(cut);
      report_.warn({}, "the name " + Show(asGiven) + " is longer than " +
                           std::to_string(kLongestName) + " units; cut to " + Show(name));
    }
    const std::u16string before = name;
    if (name.starts_with(u"ca") || name.starts_with(u"ce")) {
      name[0] = u'C';
      report_.warn({}, "the name " + Show(before) + " begins with '" +
                           Utf8FromUtf16(before.substr(0, 2)) +
                           "', which a source reads as a rule line; written as " + Show(name));
    }
    for (std::u16string_view key : kDescriptionKeys) {
      if (name.starts_with(key)) {
        name[0] = static_cast<char16_t>(name[0] + 0x20);
        report_.warn({}, "the name " + Show(before) + " begins with the key " + Show(key) +
                             " of a description; written as " + Show(name));
      }
    }
    if (name == u"[Text]") {
      name += u' ';
      report_.warn({}, "the name [Text] would end the description; written with a blank after it");
    }
    return name;
  }

  void addLine(std::u16string_view line) {
    units_ += line;
    units_ += u"\r\n";
  }

  void writeDescription(std::u16string name) {
    std::vector<std::u16string> rules;
    for (std::size_t i = 0; i < table_.ruleLines.size(); ++i) {
      if (rules.size() == layout::kMaxRuleCount) {
        const Origin where = i < table_.ruleOrigins.size() ? table_.ruleOrigins[i] : Origin{};
        report_.warn(where, "the rule " + table_.ruleLines[i] +
                                " is left out: a source holds at most " +
                                std::to_string(layout::kMaxRuleCount) + " rule lines");
        continue;
      }
      rules.push_back(Utf16FromUtf8(table_.ruleLines[i]));
    }
    std::vector<std::u16string> lines;
    lines.push_back(u"MaxCodes=" + Utf16FromUtf8(std::to_string(longest_)));
    lines.push_back(u"UsedCodes=" + keys_);
    lines.push_back(u"WildChar=" + std::u16string(1, wildcard_));
    lines.push_back(u"NumRules=" + Utf16FromUtf8(std::to_string(rules.size())));
    for (std::u16string& rule : rules) lines.push_back(std::move(rule));
    // The line [Text] must begin before unit kDescriptionLimit.
    std::size_t start = 1 + 5 + 2;
    for (const std::u16string& line : lines) start += line.size() + 2;
    if (start + name.size() >= kDescriptionLimit) {
      const std::size_t room = kDescriptionLimit > start + 1 ? kDescriptionLimit - start - 1 : 0;
      const std::u16string full = name;
      name.resize(std::min(name.size(), room));
      report_.warn({}, "the name " + Show(full) + " is cut to " + Show(name) +
                           " so that the description ends before unit " +
                           std::to_string(kDescriptionLimit));
    }
    finalName_ = name;
    units_ = u"\xFEFF";
    addLine(u"Name=" + name);
    for (const std::u16string& line : lines) addLine(line);
    addLine(u"[Text]");
  }

  // The lines of the entries, in ranges of the order at once: each range's units are
  // counted, then each written in its place.
  void writeEntries() {
    std::vector<const std::u16string*> stemOf(0x10000, nullptr);  // by character; none for 0
    for (const auto& [character, stem] : stems_) {
      if (character != 0) stemOf[character] = &stem;
    }
    // A word of one unit is a character: it carries its phrase-building code, if any.
    const auto stem = [&](std::uint32_t i) { return unit_[i] != 0 ? stemOf[unit_[i]] : nullptr; };
    const auto lineUnits = [&](std::uint32_t i) {
      const std::u16string* s = stem(i);
      return std::size_t{lineUnits_[i]} + (s != nullptr ? 1 + s->size() : 0);
    };
    const std::size_t count = order_.size();
    const std::size_t pieces = rangesFor(count);
    std::vector<std::size_t> at(pieces + 1, 0);
    const auto begin = [&](std::size_t r) { return count * r / pieces; };
    ParallelFor(threads_, pieces, [&](std::size_t r) {
      std::size_t units = 0;
      for (std::size_t k = begin(r); k < begin(r + 1); ++k) units += lineUnits(order_[k]);
      at[r + 1] = units;
    });
    at[0] = units_.size();
    for (std::size_t r = 0; r < pieces; ++r) at[r + 1] += at[r];
    units_.resize(at[pieces]);
    ParallelFor(threads_, pieces, [&](std::size_t r) {
      char16_t* out = units_.data() + at[r];
      std::u16string word;
      constexpr std::size_t kAhead =
          16;  // the entries are far apart: their bytes are fetched early
      const std::size_t last = begin(r + 1);
      for (std::size_t k = begin(r); k < last; ++k) {
        if (k + kAhead < last) __builtin_prefetch(&table_.entries[order_[k + kAhead]]);
        if (k + kAhead / 2 < last) {
          table_.prefetch(table_.entries[order_[k + kAhead / 2]]);
        }
        const std::uint32_t i = order_[k];
        word.clear();
        const auto [word8, code8] = table_.textsOf(table_.entries[i]);
        AppendUtf16(word, word8);
        out = std::copy(word.begin(), word.end(), out);
        for (char c : code8) *out++ = static_cast<char16_t>(static_cast<unsigned char>(c));
        if (const std::u16string* s = stem(i)) {
          *out++ = u' ';
          out = std::copy(s->begin(), s->end(), out);
        }
        *out++ = u'\r';
        *out++ = u'\n';
      }
      if (out != units_.data() + at[r + 1]) throw Error("the source's lines were miscounted");
    });
  }

  // What the window would show of the description must be what was meant.
  void checkReadsBack() {
    const Description d = ReadDescriptionFromUnits(units_, "import");
    if (!d.convertible() || d.name != finalName_ || d.settings.MaxCodes != longest_) {
      throw Error("the source written does not read back as its description: " + d.message);
    }
  }

  const ForeignTable& table_;
  const SourceOptions& options_;
  ImportReport& report_;
  // An entry kept, in 12 bytes: the packed key of its code (kKeyOrder) and its index.
  struct Item {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::uint32_t index;
    std::uint64_t key() const { return std::uint64_t{keyHigh} << 32 | keyLow; }
  };
  // Filled by the threads that make them (never zeroed first, which one thread would do
  // for all).
  using Items = std::vector<Item, UninitialisedAllocator<Item>>;
  Items items_;                 // the entries kept, before they are ordered
  std::size_t keptBytes_ = 0;   // of their words and codes
  LargeVector<char16_t> unit_;  // of each entry: its word's one unit, or 0
  // Of each entry: the units of its line but a phrase-building code if kept, else 0.
  static_assert(kShortLimit + layout::kMaxMaxCodes + 2 <= 0xFF);
  LargeVector<std::uint8_t> lineUnits_;
  std::size_t threads_ = UsableCores();
  std::vector<bool> kept_;            // of each entry: whether the source keeps it
  LargeVector<std::uint32_t> order_;  // the entries kept, in the order of the source
  std::map<char16_t, std::u16string> stems_;
  std::size_t longest_ = 0;
  std::array<bool, 128> codeKeys_{};  // the keys that the kept codes use
  std::u16string keys_;
  char16_t wildcard_ = u'z';
  std::u16string finalName_;
  std::u16string units_;
};

}  // namespace

ImportedSource SourceFromForeignTable(const ForeignTable& table, const SourceOptions& options,
                                      ImportReport& report) {
  return SourceBuilder(table, options, report).run();
}

std::string NameOfFile(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (const std::string_view suffix : {".dict.yaml", ".main.dict", ".db", ".txt"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
      break;
    }
  }
  return name;
}

}  // namespace mbgen
