#include "interop/rime/RimeEntryCollector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/Error.h"
#include "base/LargeBlock.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/SourceLimits.h"
#include "interop/rime/RimeCandidateOrder.h"
#include "interop/rime/RimeEncoder.h"
#include "interop/rime/RimeWordCodes.h"

namespace mbgen {
namespace {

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

// The number the next entry of the table gets.
std::uint32_t EntryNumber(std::size_t size) {
  if (size >= RimeWordCodes::kNone) {
    throw Error("the dictionary makes more entries than can be counted");
  }
  return static_cast<std::uint32_t>(size);
}

class Collector final : public RimePhraseCollector {
 public:
  Collector(const RimeHead& head, const RimeImportOptions& options, const RimeCollectInputs& inputs,
            ImportReport& report)
      : head_(head), options_(options), inputs_(inputs), report_(report), encoder_(head, report) {}

  void run(const std::deque<RimeBody>& bodies, ForeignTable& table);

  bool translateWord(std::string_view word, std::vector<std::string_view>& codes) override;
  void createEntry(std::string_view phrase, std::string_view code) override {
    create(phrase, code, encoding_.weight, encoding_.place, false);
  }

 private:
  using Codes = std::set<std::string>;

  double weightOf(std::string_view text, std::string_view weight) const;
  bool create(std::string_view text, std::string_view code, std::string_view weight, Place place,
              bool fromFile);
  bool encode(std::string_view phrase, std::string_view weight, Place place) {
    encoding_ = {weight, place};
    return encoder_.encode(phrase, *this);
  }
  void addVocabularyPhrases();
  void findEncoderStems();

  const RimeHead& head_;
  const RimeImportOptions& options_;
  const RimeCollectInputs& inputs_;
  ImportReport& report_;
  RimeEncoder encoder_;
  struct {
    std::string_view weight;
    Place place;
  } encoding_;                                       // of the phrase the encoder codes
  std::unordered_set<std::string_view> collection_;  // the texts of the rows
  bool wordsOfPhrases_ = false;                      // words_ holds texts of several characters too
  std::optional<RimeWordCodes> words_;               // until the stems are found
  StringMap<Codes> stems_;
  ForeignTable* table_ = nullptr;    // the entries collected, in the order collected
  std::vector<std::uint8_t> flags_;  // beside them (RimeEntryFlag)
  std::size_t joinable_ = 0;
  // Characters with a reading of several syllables (卌 "sei3 aa6"): joined, it would be
  // their longest code, while rime's encoder forms phrases of one syllable a character.
  std::unordered_set<std::string> severalSyllables_;
};

void Collector::run(const std::deque<RimeBody>& bodies, ForeignTable& table) {
  table_ = &table;
  words_.emplace(table);
  const bool phrases = inputs_.vocabulary != nullptr && options_.vocabularyPhrases;
  // The encoder that joins codes takes words of several characters too; the one by
  // rules only single characters.
  wordsOfPhrases_ = !head_.ruleBasedEncoder && (inputs_.someRowUncoded || phrases);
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
    ForEachRimeRowAtOnce(body, nullptr, [&](const RimeRow& row) {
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
    flags_[i] |= kRimeDropped | kRimeLeftOut;
    ReportRepeatedRimeEntry(table, table.entries[i], report_);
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
  if (inputs_.rowsCollected) inputs_.rowsCollected();
  // What the encoder knows of the words is no longer needed once their stems are found.
  findEncoderStems();
  words_.reset();
  stems_ = {};
  // They went back to the heap in small pieces: to the system with them, before the
  // lists ask for as much again.
  GiveBackFreedHeap();
  OrderAsRimeCandidates(table, std::move(flags_), head_.sortByWeight, options_.joinSyllables,
                        report_);
  table.implicitStem = ImplicitStem::LongestCode;
  table.joinable = joinable_;
}

double Collector::weightOf(std::string_view text, std::string_view weight) const {
  double value = 0;
  const bool share = weight.ends_with('%');
  if ((weight.empty() || share) && inputs_.vocabulary != nullptr) {
    if (const std::string_view* written = inputs_.vocabulary->weightOf(text)) {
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
bool Collector::create(std::string_view text, std::string_view code, std::string_view weight,
                       Place place, bool fromFile) {
  const double value = weightOf(text, weight);
  const bool single = code.find_first_of(kBlanks) == std::string_view::npos;
  std::vector<std::string_view> syllables;
  std::string joined;
  if (!single) {
    syllables = Syllables(code);
    joined = Joined(syllables, " ");
  }
  const bool tracked = single && (CountUtf8Characters(text) == 1 || wordsOfPhrases_);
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
  std::uint8_t flags = fromFile ? kRimeFromFile : 0;
  if (!single && syllables.size() > 3) flags |= kRimeLongCode;
  if (!single && CountUtf8Characters(text) == 1) severalSyllables_.emplace(text);
  if (single && !tracked) flags |= kRimeCheckAgain;
  table_->add(text, single ? code : std::string_view(joined), value, place);
  flags_.push_back(flags);
  return true;
}

// The codes rime's encoder uses for a word: its stems, or its codes that carry at
// least 5 % of its weight, in byte order. The views stay valid while entries are made:
// the stems do not change once the rows are read, and the table's texts never move.
bool Collector::translateWord(std::string_view word, std::vector<std::string_view>& codes) {
  codes.clear();
  if (const auto s = stems_.find(word); s != stems_.end()) {
    for (const std::string& stem : s->second) codes.emplace_back(stem);
    return true;
  }
  const std::uint32_t w = words_->find(word);
  if (w == RimeWordCodes::kNone) return false;
  const double least = words_->total(w) * kMinimalShare;
  for (const RimeWordCodes::Code& code : words_->codes(w)) {
    if (table_->weight(code.entry) >= least) codes.push_back(words_->codeText(code));
  }
  return true;
}

void Collector::addVocabularyPhrases() {
  const std::uint32_t source = table_->sourceOf(inputs_.vocabularyPath);
  for (const RimeVocabularyEntry& e : inputs_.vocabulary->entries()) {
    if (head_.maxPhraseLength > 0 &&
        CountUtf8Characters(e.phrase) > static_cast<std::size_t>(head_.maxPhraseLength)) {
      continue;
    }
    if (head_.minPhraseWeight > 0) {
      const auto weight = RimeNumber(e.weight);
      if (!weight || *weight < head_.minPhraseWeight) continue;
    }
    if (collection_.contains(e.phrase)) continue;
    encode(e.phrase, e.weight, table_->place(source, static_cast<std::int64_t>(e.line)));
  }
}

void Collector::findEncoderStems() {
  ForeignTable& table = *table_;
  std::vector<std::string_view> codes;
  for (std::uint32_t word = 0; word < words_->size(); ++word) {
    const std::string_view text = words_->text(word);
    const std::size_t count = words_->codes(word).size();
    if (count == 0 || (count < 2 && !severalSyllables_.contains(std::string(text))) ||
        CountUtf8Characters(text) != 1 || stems_.contains(text)) {
      continue;
    }
    translateWord(text, codes);
    std::string_view longest;  // a code is never empty
    for (const std::string_view code : codes) {
      if (head_.ruleBasedEncoder && encoder_.excluded(code)) continue;
      if (code.size() > longest.size()) longest = code;
    }
    if (!longest.empty()) {
      table.encoderStems.push_back({std::string(text), std::string(longest), {}});
    }
  }
  std::sort(table.encoderStems.begin(), table.encoderStems.end(),
            [](const ForeignStem& a, const ForeignStem& b) { return a.character < b.character; });
}

}  // namespace

void CollectRimeEntries(const RimeHead& head, const std::deque<RimeBody>& bodies,
                        const RimeImportOptions& options, const RimeCollectInputs& inputs,
                        ForeignTable& table, ImportReport& report) {
  Collector(head, options, inputs, report).run(bodies, table);
}

}  // namespace mbgen
