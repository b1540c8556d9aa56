#include "interop/rime/RimeCollector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/ShortKey.h"
#include "base/Utf16.h"
#include "interop/SourceLimits.h"
#include "interop/rime/ExcludePatterns.h"
#include "interop/rime/RimeWordCodes.h"

namespace mbgen {
namespace {

// rime's encoder gives one phrase at most this many codings, and codes phrases of at
// most this many characters.
constexpr int kEncoderDfsLimit = 32;
constexpr int kMaxPhraseLength = 32;
// The encoder that joins codes with blanks tries every way to cut a phrase into words
// the table holds; a hostile table can make their number explode. Past this many steps
// for one phrase it stops.
constexpr std::size_t kMaxEncoderSteps = 4096;
// A code that carries less than this share of a character's weight is not used to form
// phrases.
constexpr double kMinimalShare = 0.05;

constexpr std::string_view kBlanks = " \t\n\r\v\f";

struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

// The syllables of a code, as rime splits it at runs of blanks (a blank at either end
// gives an empty syllable there).
std::vector<std::string_view> Syllables(std::string_view code) {
  std::vector<std::string_view> syllables;
  if (code.find_first_of(kBlanks) == std::string_view::npos) {
    syllables.push_back(code);
    return syllables;
  }
  std::size_t begin = 0;
  for (;;) {
    const std::size_t blank = code.find_first_of(kBlanks, begin);
    syllables.push_back(
        code.substr(begin, blank == std::string_view::npos ? blank : blank - begin));
    if (blank == std::string_view::npos) break;
    begin = code.find_first_not_of(kBlanks, blank);
    if (begin == std::string_view::npos) {
      syllables.emplace_back();
      break;
    }
  }
  return syllables;
}

std::string Joined(const std::vector<std::string_view>& syllables, std::string_view between) {
  std::string code;
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    if (i > 0) code += between;
    code += syllables[i];
  }
  return code;
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += IsContinuationByte(c) ? 0 : 1;
  return n;
}

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> CharactersOfUtf8(std::string_view text) {
  std::vector<std::string_view> characters;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin + 1;
    while (end < text.size() && IsContinuationByte(text[end])) ++end;
    characters.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return characters;
}

// One coordinate of a formula: a character (from 0, or from -1 for the last) and a code
// unit of its code (the same).
struct Coords {
  int character = 0;
  int unit = 0;
};

struct Rule {
  int minLength = 0;
  int maxLength = 0;
  std::vector<Coords> coords;
};

class Collector {
 public:
  Collector(const RimeHead& head, const RimeCollectOptions& options, ImportReport& report)
      : head_(head), options_(options), report_(report), excludes_(head.excludePatterns, report) {
    for (const RimeEncoderRule& r : head.encoderRules) {
      Rule rule;
      rule.minLength = r.minLength;
      rule.maxLength = r.maxLength;
      for (std::size_t i = 0; i + 1 < r.formula.size(); i += 2) {
        const char c = r.formula[i];
        const char u = r.formula[i + 1];
        rule.coords.push_back({c >= 'U' ? c - 'Z' - 1 : c - 'A', u >= 'u' ? u - 'z' - 1 : u - 'a'});
      }
      rules_.push_back(std::move(rule));
      maxRuleLength_ = std::max(maxRuleLength_, r.maxLength);
    }
    maxRuleLength_ = std::min(maxRuleLength_, kMaxPhraseLength);
  }

  void run(const std::deque<RimeBody>& bodies, ForeignTable& table) {
    table_ = &table;
    words_.emplace(table);
    const bool phrases = options_.vocabulary != nullptr && options_.vocabularyPhrases;
    // The encoder that joins codes takes words of several characters too; the one by
    // rules only single characters.
    wordsOfPhrases_ = !head_.ruleBasedEncoder && (options_.someRowUncoded || phrases);
    std::size_t lines = 0;
    for (const RimeBody& body : bodies) {
      lines += static_cast<std::size_t>(std::count(body.text.begin(), body.text.end(), '\n')) + 1;
    }
    table.entries.reserve(lines);
    flags_.reserve(lines);
    // The texts of the dictionary, whose phrases of the vocabulary are not added.
    if (phrases) collection_.reserve(lines);
    struct Uncoded {
      std::string_view text;
      std::string_view weight;
      Place place;
    };
    std::vector<Uncoded> toEncode;
    for (const RimeBody& body : bodies) {
      const std::uint32_t source = table.sourceOf(body.file);
      ForEachRimeRow(body, nullptr, [&](const RimeRow& row) {
        const Place place = table.place(source, static_cast<std::int64_t>(row.line));
        if (phrases) collection_.insert(row.text);
        if (row.code.empty()) {
          toEncode.push_back({row.text, row.weight, place});
          return;
        }
        create(row.text, row.code, row.weight, place, true);
        if (!row.stem.empty()) {
          auto stem = stems_.find(row.text);
          if (stem == stems_.end()) stem = stems_.emplace(std::string(row.text), Codes{}).first;
          stem->second.insert(std::string(row.stem));
          table.stems.push_back(
              {std::string(row.text), std::string(row.stem), {body.file, row.line}});
        }
      });
    }
    // The codes of each word in byte order, for the encoder; from now on each is put in
    // its place. A row that gives its word a code again is left out: rime keeps the first.
    for (const std::uint32_t i : words_->sortCodes()) {
      flags_[i] |= kDropped | kLeftOut;
      reportRepeated(table.entries[i]);
    }
    for (const Uncoded& row : toEncode) {
      if (!encode(row.text, row.weight, row.place)) {
        report_.leaveOut(Loss::NoCode, table.origin(row.place),
                         "the text " + QuotedUtf8(row.text) +
                             " has no code, and rime's encoder makes none from the codes of "
                             "its characters",
                         row.text);
      }
    }
    if (phrases) addVocabularyPhrases();
    collection_ = {};
    if (options_.rowsCollected) options_.rowsCollected();
    // What the encoder knows of the words is no longer needed once their stems are found.
    findEncoderStems(table);
    words_.reset();
    stems_ = {};
    excludedCodes_ = {};
    order(table);
  }

 private:
  // What the collector knows of an entry beside the table's record of it.
  enum Flag : std::uint8_t {
    kLongCode = 1,    // four syllables or more: listed apart from the first three
    kCheckAgain = 2,  // one syllable, not yet checked for being given again
    kDropped = 4,     // given again: rime keeps the first
    kFromFile = 8,    // a row of the file, not a phrase the encoder made
    kLeftOut = 16,    // a row giving its word a code again: dropped before the lists
  };
  static constexpr std::uint32_t kNoList = 0xFFFFFFFF;

  void reportRepeated(const ForeignEntry& e) {
    const std::string_view text = table_->word(e);
    const std::string_view code = table_->code(e);
    report_.leaveOut(
        Loss::Repeated, table_->origin(e.place),
        "the text " + QuotedUtf8(text) + " with the code " + QuotedUtf8(code) + " again", text,
        code);
  }
  using Codes = std::set<std::string>;

  double weightOf(std::string_view text, std::string_view weight) const {
    double value = 0;
    const bool share = weight.ends_with('%');
    if ((weight.empty() || share) && options_.vocabulary != nullptr) {
      if (const std::string_view* written = options_.vocabulary->weightOf(text)) {
        value = RimeNumber(*written).value_or(0);
      }
    }
    if (share) {
      value *= RimeNumber(weight.substr(0, weight.size() - 1)).value_or(100) / 100;
    } else if (!weight.empty()) {
      value = RimeNumber(weight).value_or(0);
    }
    return std::isfinite(value) ? value : 0;
  }

  // An entry as rime's collector makes it. A text with a one-syllable code counts as a
  // word whose codes form phrases; the same such code again is left out.
  bool create(std::string_view text, std::string_view code, std::string_view weight, Place place,
              bool fromFile) {
    const double value = weightOf(text, weight);
    const bool single = code.find_first_of(kBlanks) == std::string_view::npos;
    std::vector<std::string_view> syllables;
    std::string joined;
    if (!single) {
      syllables = Syllables(code);
      joined = Joined(syllables, " ");
    }
    const bool tracked = single && (CharacterCount(text) == 1 || wordsOfPhrases_);
    if (tracked) {
      const std::uint32_t word = words_->numberOf(text);
      // Only a code the encoder makes can be one the word has: the rows' codes given
      // again are found once they are all collected.
      if (!words_->add(word, code, EntryNumber(table_->entries.size()), value)) return false;
    } else if (!single && !options_.joinSyllables) {
      Loss kind{};
      if (SourceWordFault(Utf16FromUtf8(text), kind).empty() &&
          SourceCodeFault(Utf16FromUtf8(Joined(syllables, "")), kind, "code").empty()) {
        ++joinable_;
      }
    }
    std::uint8_t flags = fromFile ? kFromFile : 0;
    if (!single && syllables.size() > 3) flags |= kLongCode;
    if (single && !tracked) flags |= kCheckAgain;
    table_->add(text, single ? code : std::string_view(joined), value, place);
    flags_.push_back(flags);
    return true;
  }

  // The codes rime's encoder uses for a word: its stems, or its codes that carry at
  // least 5 % of its weight, in byte order. The views stay valid while entries are made:
  // the stems do not change once the rows are read, and the table's texts never move.
  bool translate(std::string_view word, std::vector<std::string_view>& codes) const {
    codes.clear();
    if (const auto s = stems_.find(word); s != stems_.end()) {
      for (const std::string& stem : s->second) codes.emplace_back(stem);
      return true;
    }
    const std::uint32_t w = words_->find(word);
    if (w == RimeWordCodes::kNone) return false;
    const double least = words_->total(w) * kMinimalShare;
    for (const RimeWordCodes::Code& code : words_->codes(w)) {
      if (table_->entries[code.entry].weight >= least) codes.push_back(words_->codeText(code));
    }
    return true;
  }

  // The number the next entry of the table gets.
  static std::uint32_t EntryNumber(std::size_t size) {
    if (size >= RimeWordCodes::kNone) {
      throw Error("the dictionary makes more entries than can be counted");
    }
    return static_cast<std::uint32_t>(size);
  }

  bool excluded(std::string_view code) {
    if (excludes_.empty()) return false;
    const auto known = excludedCodes_.find(code);
    if (known != excludedCodes_.end()) return known->second;
    const bool match = excludes_.matches(code);
    excludedCodes_.emplace(std::string(code), match);
    return match;
  }

  bool encode(std::string_view phrase, std::string_view weight, Place place) {
    const std::vector<std::string_view> characters = CharactersOfUtf8(phrase);
    int limit = kEncoderDfsLimit;
    std::vector<std::string> code;
    if (head_.ruleBasedEncoder) {
      if (static_cast<int>(characters.size()) > maxRuleLength_) return false;
      return byRules(phrase, characters, 0, code, limit, weight, place);
    }
    if (static_cast<int>(characters.size()) > kMaxPhraseLength) return false;
    std::size_t steps = 0;
    return byJoining(phrase, 0, code, limit, steps, weight, place);
  }

  bool byRules(std::string_view phrase, const std::vector<std::string_view>& characters,
               std::size_t at, std::vector<std::string>& code, int& limit, std::string_view weight,
               Place place) {
    if (at == characters.size()) {
      --limit;
      std::string made;
      if (!applyRules(code, made)) return false;
      create(phrase, made, weight, place, false);
      return true;
    }
    std::vector<std::string_view> codes;
    if (!translate(characters[at], codes)) return false;
    bool any = false;
    for (const std::string_view x : codes) {
      if (excluded(x)) continue;
      code.emplace_back(x);
      any = byRules(phrase, characters, at + 1, code, limit, weight, place) || any;
      code.pop_back();
      if (limit <= 0) return any;
    }
    return any;
  }

  bool byJoining(std::string_view phrase, std::size_t at, std::vector<std::string>& code,
                 int& limit, std::size_t& steps, std::string_view weight, Place place) {
    if (at == phrase.size()) {
      --limit;
      std::string joined;
      for (std::size_t i = 0; i < code.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += code[i];
      }
      create(phrase, joined, weight, place, false);
      return true;
    }
    if (++steps > kMaxEncoderSteps) {
      limit = 0;
      return false;
    }
    bool any = false;
    std::vector<std::string_view> codes;
    for (std::size_t k = phrase.size() - at; k > 0; --k) {
      // A piece that ends inside a character is no word of the table.
      if (at + k < phrase.size() && IsContinuationByte(phrase[at + k])) continue;
      if (!translate(phrase.substr(at, k), codes)) continue;
      for (const std::string_view x : codes) {
        code.emplace_back(x);
        any = byJoining(phrase, at + k, code, limit, steps, weight, place) || any;
        code.pop_back();
        if (limit <= 0) return any;
      }
    }
    return any;
  }

  // Where unit `index` of a character's code is (from the end when negative); tail
  // anchors are not counted, and from the end the first anchor after `start` ends the
  // code. Negative when there is no such unit.
  int unitIndex(const std::string& code, int index, int start) const {
    const int n = static_cast<int>(code.size());
    const std::string& anchor = head_.tailAnchor;
    auto isAnchor = [&](int k) {
      return anchor.find(code[static_cast<std::size_t>(k)]) != std::string::npos;
    };
    int k = 0;
    if (index < 0) {
      k = n - 1;
      const std::size_t tail = code.find_first_of(anchor, static_cast<std::size_t>(start) + 1);
      if (tail != std::string::npos) k = static_cast<int>(tail) - 1;
      while (++index < 0) {
        while (--k >= 0 && isAnchor(k)) {
        }
      }
    } else {
      while (index-- > 0) {
        while (++k < n && isAnchor(k)) {
        }
      }
    }
    return k;
  }

  // The code the first rule for the phrase's length makes of its characters' codes.
  bool applyRules(const std::vector<std::string>& code, std::string& result) const {
    const int n = static_cast<int>(code.size());
    for (const Rule& rule : rules_) {
      if (n < rule.minLength || n > rule.maxLength) continue;
      result.clear();
      Coords previous;
      Coords encoded;
      for (const Coords& current : rule.coords) {
        Coords c = current;
        if (c.character < 0) c.character += n;
        if (c.character >= n || c.character < 0) continue;
        if (current.character < 0 && c.character < encoded.character) continue;
        const int start = c.character == encoded.character ? encoded.unit + 1 : 0;
        const std::string& of = code[static_cast<std::size_t>(c.character)];
        c.unit = unitIndex(of, c.unit, start);
        if (c.unit >= static_cast<int>(of.size()) || c.unit < 0) continue;
        if ((current.character < 0 || current.unit < 0) && c.character == encoded.character &&
            c.unit <= encoded.unit &&
            (current.character != previous.character || current.unit != previous.unit)) {
          continue;  // a unit counted from the end that an earlier pair took already
        }
        result += of[static_cast<std::size_t>(c.unit)];
        previous = current;
        encoded = c;
      }
      if (!result.empty()) return true;
    }
    return false;
  }

  void addVocabularyPhrases() {
    vocabularySource_ = table_->sourceOf(options_.vocabularyPath);
    for (const RimeVocabularyEntry& e : options_.vocabulary->entries()) {
      if (head_.maxPhraseLength > 0 &&
          CharacterCount(e.phrase) > static_cast<std::size_t>(head_.maxPhraseLength)) {
        continue;
      }
      if (head_.minPhraseWeight > 0) {
        const auto weight = RimeNumber(e.weight);
        if (!weight || *weight < head_.minPhraseWeight) continue;
      }
      if (collection_.contains(e.phrase)) continue;
      encode(e.phrase, e.weight,
             table_->place(vocabularySource_, static_cast<std::int64_t>(e.line)));
    }
  }

  static double LogWeight(double w) { return std::log(w > 0 ? w : DBL_EPSILON); }

  // The list an entry is listed in: its code, or for a code of four syllables or more the
  // first three and the blank after them.
  std::string_view listKey(std::size_t i) const {
    const std::string_view code = table_->code(table_->entries[i]);
    if ((flags_[i] & kLongCode) == 0) return code;
    std::size_t end = 0;
    for (int k = 0; k < 3; ++k) end = code.find(' ', end) + 1;
    return code.substr(0, end);
  }

  // Within each list of codes, higher weight first; rime compares the logarithms, and
  // sorts with the standard library's sort, which leaves entries of equal weight in an
  // order of its own: the same sort of the same list leaves them alike.
  void order(ForeignTable& table) {
    const std::size_t n = table.entries.size();
    EntryNumber(n);  // every entry has a number of 32 bits, and one is left for none
    // The lists, each in the order of collection: the entries sorted by their list's key
    // (a number made of its bytes where it has at most 7, else one for each long key)
    // and then by their place in the collection, each with what its list needs of it, so
    // that the lists are walked in the order of memory. Each sorted list goes back into
    // the places its entries held, so that the entries stay in the order collected but
    // for the order within a list.
    // Each list gets a number as it is first met, its key found in an open-addressed table
    // (a key of at most 7 bytes as a number made of them, a longer one by its own number);
    // then the entries are counted into their lists, each list in the order collected.
    std::vector<std::uint32_t> listOf(n);
    std::vector<std::uint32_t> starts;
    {
      std::unordered_map<std::string_view, std::uint64_t> longKeys;
      ListNumbers numbers;
      // The slot of a key some entries ahead is asked for early: the lists are many, and
      // their slots far apart.
      constexpr std::uint32_t kAhead = 16;
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
          if (const std::string_view ahead = listKey(i + kAhead); ahead.size() <= 7) {
            numbers.prefetch(ShortKey(ahead));
          }
        }
        if ((flags_[i] & kLeftOut) != 0) {
          listOf[i] = kNoList;
          continue;
        }
        const std::string_view key = listKey(i);
        std::uint64_t packed = 0;
        if (key.size() <= 7) {
          packed = ShortKey(key);
        } else {
          const auto next = static_cast<std::uint64_t>(longKeys.size());
          packed = longKeys.try_emplace(key, next).first->second | (std::uint64_t{1} << 63);
        }
        const std::uint32_t list = numbers.of(packed);
        if (list == starts.size()) starts.push_back(0);
        listOf[i] = list;
        ++starts[list];
      }
    }
    std::uint32_t total = 0;
    for (std::uint32_t& start : starts) {
      const std::uint32_t size = start;
      start = total;
      total += size;
    }
    starts.push_back(total);
    std::vector<ListItem> items(total);
    std::vector<std::uint32_t> placed(n);
    {
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      constexpr std::uint32_t kAhead = 16;
      for (std::uint32_t i = 0; i < n; ++i) {
        if (i + kAhead < n && listOf[i + kAhead] != kNoList) {
          __builtin_prefetch(&items[next[listOf[i + kAhead]]], 1);
        }
        if (listOf[i] == kNoList) {
          placed[i] = i;
          continue;
        }
        const ForeignEntry& e = table.entries[i];
        const std::uint32_t hash = (flags_[i] & kCheckAgain) != 0 ? HashOf(table.word(e)) | 1 : 0;
        items[next[listOf[i]]++] = {LogWeight(e.weight), i, hash};
      }
    }
    std::vector<std::uint32_t>().swap(listOf);
    std::vector<std::pair<double, std::uint32_t>> kept;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hashes;
    std::vector<char> dropped;
    // The entries given again, with the first entry of their list: told in the order the
    // lists were first met.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> repeated;
    for (std::size_t number = 0; number + 1 < starts.size(); ++number) {
      const std::size_t begin = starts[number];
      const std::size_t end = starts[number + 1];
      if (end - begin == 1) {
        placed[items[begin].index] = items[begin].index;
        continue;
      }
      const std::span<const ListItem> list(items.data() + begin, end - begin);
      dropRepeated(list, hashes, repeated, dropped);
      kept.clear();
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (dropped[k] == 0) kept.emplace_back(list[k].logWeight, list[k].index);
      }
      if (head_.sortByWeight) {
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
    }
    std::vector<ListItem>().swap(items);
    std::sort(repeated.begin(), repeated.end());
    for (const auto& [first, i] : repeated) {
      if ((flags_[i] & kFromFile) != 0) reportRepeated(table.entries[i]);
    }
    if (options_.joinSyllables) orderJoined(placed);
    // The entries in the order placed, those given again last and then left out; moved in
    // place, as a second list of millions of entries would cost as much again.
    std::vector<std::uint32_t> target;
    target.reserve(n);
    for (std::uint32_t i : placed) {
      if ((flags_[i] & kDropped) == 0) target.push_back(i);
    }
    const std::size_t keptCount = target.size();
    for (std::uint32_t i : placed) {
      if ((flags_[i] & kDropped) != 0) target.push_back(i);
    }
    std::vector<std::uint32_t>().swap(placed);
    std::vector<std::uint8_t>().swap(flags_);
    PermuteInPlace(table.entries, target);
    table.entries.resize(keptCount);
    std::vector<std::uint32_t>().swap(target);
    table.storeTextsInOrder();
    if (options_.joinSyllables) {
      for (ForeignEntry& e : table.entries) {
        const std::string_view code = table.code(e);
        if (code.find(' ') == std::string_view::npos) continue;
        std::string joined(code);
        std::erase(joined, ' ');
        e.code = table.texts.add(joined);
      }
    }
    table.orderByWeight = false;  // the order is made here
    table.implicitStem = ImplicitStem::LongestCode;
    table.joinable = joinable_;
  }

  // The number of each list key, in the order first asked for.
  class ListNumbers {
   public:
    void prefetch(std::uint64_t key) const {
      if (!slots_.empty()) __builtin_prefetch(&slots_[Mix(key) & (slots_.size() - 1)]);
    }
    std::uint32_t of(std::uint64_t key) {
      if ((static_cast<std::size_t>(count_) + 1) * 2 > slots_.size()) grow();
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t at = Mix(key) & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.number == kFree) {
          slot = {key, count_};
          return count_++;
        }
        if (slot.key == key) return slot.number;
      }
    }

   private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;
    struct Slot {
      std::uint64_t key = 0;
      std::uint32_t number = kFree;
    };
    static std::uint64_t Mix(std::uint64_t key) {
      key ^= key >> 33;
      key *= 0xFF51AFD7ED558CCDull;
      return key ^ (key >> 33);
    }
    void grow() {
      std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
      old.swap(slots_);
      const std::size_t mask = slots_.size() - 1;
      for (const Slot& slot : old) {
        if (slot.number == kFree) continue;
        std::size_t at = Mix(slot.key) & mask;
        while (slots_[at].number != kFree) at = (at + 1) & mask;
        slots_[at] = slot;
      }
    }
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
  };

  // Puts entries[target[k]] at k for every k; `target` is a permutation of the indices.
  // Position after position, the entry due there is swapped in from where it is now.
  // Unlike following the permutation's cycles, each step's reads do not wait for the
  // last one's, so they are asked for well ahead: a walk over millions of entries costs
  // far less than a miss of the cache each.
  static void PermuteInPlace(LargeVector<ForeignEntry>& entries,
                             const std::vector<std::uint32_t>& target) {
    const std::size_t n = entries.size();
    LargeVector<std::uint32_t> where(n);  // of each entry as collected: where it is now
    LargeVector<std::uint32_t> who(n);    // of each place: the entry there now
    for (std::uint32_t i = 0; i < n; ++i) where[i] = who[i] = i;
    constexpr std::size_t kAhead = 16;
    for (std::size_t p = 0; p < n; ++p) {
      if (p + 2 * kAhead < n) __builtin_prefetch(&where[target[p + 2 * kAhead]]);
      if (p + kAhead < n) {
        const std::uint32_t at = where[target[p + kAhead]];
        __builtin_prefetch(&entries[at], 1);
        __builtin_prefetch(&who[at], 1);
      }
      const std::uint32_t q = where[target[p]];
      if (q == p) continue;
      std::swap(entries[p], entries[q]);
      const std::uint32_t displaced = who[p];
      who[q] = displaced;
      where[displaced] = q;
    }
  }

  // An entry as its list is sorted.
  struct ListItem {
    double logWeight;        // rime compares the logarithms of the weights
    std::uint32_t index;     // in the order collected
    std::uint32_t wordHash;  // of its text, odd, where it is to be checked for being given
                             // again; else 0
  };

  // Of the entries of one list (in the order collected), a one-syllable code given to
  // the same text again is left out, as rime's collector does. The texts are compared
  // where their hashes agree: a list may hold all the entries of a hostile table.
  // `dropped` tells of each entry of the list whether it is left out.
  void dropRepeated(std::span<const ListItem> list,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>& hashes,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>& repeated,
                    std::vector<char>& dropped) {
    dropped.assign(list.size(), 0);
    hashes.clear();
    for (std::uint32_t k = 0; k < list.size(); ++k) {
      if (list[k].wordHash != 0) hashes.emplace_back(list[k].wordHash, k);
    }
    if (hashes.size() < 2) return;
    std::sort(hashes.begin(), hashes.end());
    const auto text = [&](std::uint32_t k) { return table_->word(table_->entries[list[k].index]); };
    for (std::size_t a = 0; a < hashes.size();) {
      std::size_t b = a + 1;
      while (b < hashes.size() && hashes[b].first == hashes[a].first) ++b;
      // Within one hash, in the order collected: each whose text an earlier one's equals.
      for (std::size_t x = a + 1; x < b; ++x) {
        for (std::size_t y = a; y < x; ++y) {
          if (dropped[hashes[y].second] == 0 && text(hashes[y].second) == text(hashes[x].second)) {
            const std::uint32_t i = list[hashes[x].second].index;
            dropped[hashes[x].second] = 1;
            flags_[i] |= kDropped;
            repeated.emplace_back(list[0].index, i);
            break;
          }
        }
      }
      a = b;
    }
  }

  // FNV-1a, for telling texts apart before they are compared.
  static std::uint32_t HashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  // Joined, codes of different syllables become one ("bian" and "bi an"). For such an
  // input rime's lookup merges the lists of each reading, in the order of their
  // syllables: it takes the best head by weight (as the table stores it, a float), and
  // on a tie it goes on with the list it took last.
  void orderJoined(std::vector<std::uint32_t>& placed) {
    const LargeVector<ForeignEntry>& entries = table_->entries;
    auto code = [&](std::uint32_t i) { return table_->code(entries[i]); };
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
      if ((flags_[placed[p]] & kLeftOut) == 0) places.push_back(p);
    }
    std::stable_sort(places.begin(), places.end(), [&](std::uint32_t a, std::uint32_t b) {
      const int c = joined[placed[a]].compare(joined[placed[b]]);
      return c != 0 ? c < 0 : code(placed[a]) < code(placed[b]);
    });
    struct List {
      std::size_t begin;
      std::size_t end;
    };
    std::vector<List> lists;
    std::vector<std::uint32_t> merged;
    std::vector<std::uint32_t> slots;
    auto entry = [&](std::size_t k) { return placed[places[k]]; };
    for (std::size_t begin = 0; begin < places.size();) {
      std::size_t end = begin + 1;
      lists.assign(1, {begin, begin});
      while (end < places.size() && joined[entry(end)] == joined[entry(begin)]) {
        if (code(entry(end)) != code(entry(end - 1))) {
          lists.back().end = end;
          lists.push_back({end, end});
        }
        ++end;
      }
      lists.back().end = end;
      if (lists.size() > 1) {
        auto weight = [&](const List& l) {
          return static_cast<double>(static_cast<float>(LogWeight(entries[entry(l.begin)].weight)));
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

  void findEncoderStems(ForeignTable& table) {
    std::vector<std::string_view> codes;
    for (std::uint32_t word = 0; word < words_->size(); ++word) {
      const std::string_view text = words_->text(word);
      if (words_->codes(word).size() < 2 || CharacterCount(text) != 1 || stems_.contains(text)) {
        continue;
      }
      translate(text, codes);
      std::string_view longest;  // a code is never empty
      for (const std::string_view code : codes) {
        if (head_.ruleBasedEncoder && excluded(code)) continue;
        if (code.size() > longest.size()) longest = code;
      }
      if (!longest.empty()) {
        table.encoderStems.push_back({std::string(text), std::string(longest), {}});
      }
    }
    std::sort(table.encoderStems.begin(), table.encoderStems.end(),
              [](const ForeignStem& a, const ForeignStem& b) { return a.character < b.character; });
  }

  const RimeHead& head_;
  const RimeCollectOptions& options_;
  ImportReport& report_;
  std::vector<Rule> rules_;
  int maxRuleLength_ = 0;
  ExcludePatterns excludes_;
  StringMap<bool> excludedCodes_;
  std::unordered_set<std::string_view> collection_;  // the texts of the rows
  bool wordsOfPhrases_ = false;                      // words_ holds texts of several characters too
  std::optional<RimeWordCodes> words_;               // until the stems are found
  StringMap<Codes> stems_;
  ForeignTable* table_ = nullptr;    // the entries collected, in the order collected
  std::vector<std::uint8_t> flags_;  // beside them
  std::uint32_t vocabularySource_ = 0;
  std::size_t joinable_ = 0;
};

}  // namespace

void CollectRimeEntries(const RimeHead& head, const std::deque<RimeBody>& bodies,
                        const RimeCollectOptions& options, ForeignTable& table,
                        ImportReport& report) {
  Collector(head, options, report).run(bodies, table);
}

}  // namespace mbgen
