#include "interop/libime/LibimeText.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/FirstSeenNumbers.h"
#include "base/Printable.h"
#include "base/SeededHash.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/phrases/FormationRule.h"

namespace mbgen {
namespace {

enum class Part { Header, Rule, Data };

// A header value of one character, or none.
std::optional<char> OneCharacter(std::string_view value) {
  if (value.size() != 1) return std::nullopt;
  return value[0];
}

class TextReader {
 public:
  TextReader(const std::string& path, ImportReport& report) : path_(path), report_(report) {}

  ForeignTable read(std::string_view text) {
    ForeignTable table;
    table.reserveForLines(text);
    // Without a ^ line, libime builds a phrase from a character's longest code.
    table.implicitStem = ImplicitStem::LongestCode;
    ForEachLine(WithoutByteOrderMark(text), 1, [&](std::string_view line, std::size_t number) {
      readLine(line, {path_, number}, table);
      return true;
    });
    if (part_ != Part::Data) throw Error("the text has no [Data] section: it holds no entry");
    keepLongestStems(table);
    dropImpliedStems(table);
    return table;
  }

 private:
  void readLine(std::string_view line, const Origin& at, ForeignTable& table) {
    if (!IsValidUtf8(line)) {
      report_.leaveOut(Loss::BadLine, at, "the line is no UTF-8 text");
      return;
    }
    if (part_ != Part::Data) {
      const std::string_view bare = TrimBlanks(line);
      if (bare.empty()) return;
      if (bare == "[Rule]") {
        part_ = Part::Rule;
        return;
      }
      if (bare == "[Data]") {
        part_ = Part::Data;
        return;
      }
    }
    switch (part_) {
      case Part::Header:
        readHeader(line, at, table);
        break;
      case Part::Rule:
        readRule(TrimBlanks(line), at, table);
        break;
      case Part::Data:
        readData(line, at, table);
        break;
    }
  }

  void readHeader(std::string_view line, const Origin& at, ForeignTable& table) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      report_.warn(at, "the header line is no Key=value; it is not read");
      return;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "KeyCode") {
      table.declaredKeys = value;
      table.declaredKeysOrigin = at;
      keys_ = Utf16FromUtf8(value);
    } else if (key == "Pinyin") {
      pinyin_ = OneCharacter(value);
    } else if (key == "Prompt") {
      prompt_ = OneCharacter(value);
    } else if (key == "ConstructPhrase") {
      construct_ = OneCharacter(value);
    } else if (key == "Length" || key == "InvalidChar") {
      // Not needed: the longest code kept decides MaxCodes (libime's Length), and every
      // code is kept as the table has it (InvalidChar: keys that may not begin a code).
    } else {
      report_.warn(at, "the header key " + QuotedUtf8(key) + " is unknown; it is not read");
    }
  }

  void readRule(std::string_view line, const Origin& at, ForeignTable& table) {
    if (line.empty()) return;
    // e2=p11+p12+p21+p22 is our ce2=p11+p12+p21+p22.
    const std::u16string ours = u"c" + Utf16FromUtf8(line);
    const auto rule = ParseRuleLine(ours);
    if (!rule || ours[3] != u'=') {
      report_.warn(at, "the rule " + std::string(line) +
                           " is left out: it is no rule a source can hold (e or a, the length, "
                           "=, then up to 8 parts p or n with two digits from 0 to 8)");
      return;
    }
    table.ruleLines.push_back(RuleLineText(*rule));
    table.ruleOrigins.push_back(at);
  }

  void readData(std::string_view line, const Origin& at, ForeignTable& table) {
    if (TrimBlanks(line).empty()) return;
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) {
      report_.leaveOut(Loss::BadLine, at, "the line is no \"code word\"");
      return;
    }
    std::string_view code = line.substr(0, blank);
    const std::string_view word = TrimBlanks(line.substr(blank + 1));
    if (code.empty() || word.empty()) {
      report_.leaveOut(Loss::BadLine, at, "the line is no \"code word\"");
      return;
    }
    const char first = code.front();
    if (construct_ && first == *construct_) {
      table.stems.push_back({std::string(word), std::string(code.substr(1)), at});
      return;
    }
    if ((pinyin_ && first == *pinyin_) || (prompt_ && first == *prompt_)) {
      report_.leaveOut(Loss::SpecialEntry, at,
                       "the entry " + std::string(line) + " is a " +
                           (pinyin_ && first == *pinyin_ ? "pinyin" : "prompt") +
                           " entry, which a source has no place for",
                       word, code);
      return;
    }
    if (!keys_.empty()) {
      for (char16_t u : Utf16FromUtf8(code)) {
        if (keys_.find(u) == std::u16string::npos) {
          report_.leaveOut(Loss::CodeNotKey, at,
                           "the code " + QuotedUtf8(code) + " holds " + Quoted(u) +
                               ", which is not in KeyCode (libime drops such an entry)",
                           word, code);
          return;
        }
      }
    }
    table.add(word, code, table.place(table.sourceOf(at.file), static_cast<std::int64_t>(at.line)));
  }

  // Of several ^ lines of one character libime keeps the longest code, the first of the
  // longest.
  static void keepLongestStems(ForeignTable& table) {
    std::map<std::string, std::size_t> chosen;  // character -> index in table.stems
    std::vector<bool> keep(table.stems.size(), true);
    for (std::size_t i = 0; i < table.stems.size(); ++i) {
      const auto [it, added] = chosen.try_emplace(table.stems[i].character, i);
      if (added) continue;
      if (table.stems[i].code.size() > table.stems[it->second].code.size()) {
        keep[it->second] = false;
        it->second = i;
      } else {
        keep[i] = false;
      }
    }
    std::vector<ForeignStem> longest;
    for (std::size_t i = 0; i < table.stems.size(); ++i) {
      if (keep[i]) longest.push_back(std::move(table.stems[i]));
    }
    table.stems = std::move(longest);
  }

  // A ^ line that gives a character its longest code (the first of the longest) says what
  // the source says without it: a table that lists every character's code (as an export
  // of ours does, libime needing a ^ line for each once it has one) imports as the table
  // that lists only the others.
  static void dropImpliedStems(ForeignTable& table) {
    if (table.stems.empty()) return;
    // Only the characters of the ^ lines are looked for among the entries, which may be
    // millions of phrases: each is numbered, and its longest code kept by number.
    struct Slot {
      std::uint32_t hash = 0;
      std::uint32_t number = kNoNumber;
    };
    const std::uint64_t seed = HashSeed();
    const auto hashOf = [seed](std::string_view text) {
      return static_cast<std::uint32_t>(FinishHash(MixText(seed ^ text.size(), text)));
    };
    FirstSeenNumbers<Slot> numbers(table.stems.size());
    std::vector<std::string_view> characters;  // by number
    for (const ForeignStem& stem : table.stems) {
      bool added = false;
      numbers.numberOf(
          Slot{hashOf(stem.character)},
          [&](const Slot& slot) { return characters[slot.number] == stem.character; }, added);
      if (added) characters.push_back(stem.character);
    }
    std::vector<std::string_view> longest(characters.size());  // the first of the longest
    for (const ForeignEntry& e : table.entries) {
      const std::string_view word = table.word(e);
      const std::uint32_t number = numbers.find(
          Slot{hashOf(word)}, [&](const Slot& slot) { return characters[slot.number] == word; });
      if (number == kNoNumber) continue;
      const std::string_view code = table.code(e);
      if (code.size() > longest[number].size()) longest[number] = code;
    }
    std::erase_if(table.stems, [&](const ForeignStem& stem) {
      const std::uint32_t number =
          numbers.find(Slot{hashOf(stem.character)},
                       [&](const Slot& slot) { return characters[slot.number] == stem.character; });
      return !longest[number].empty() && longest[number] == stem.code;
    });
  }

  const std::string& path_;
  ImportReport& report_;
  Part part_ = Part::Header;
  std::u16string keys_;
  std::optional<char> pinyin_, prompt_, construct_;
};

}  // namespace

ForeignTable ParseLibimeText(std::string_view text, const std::string& path, ImportReport& report) {
  return TextReader(path, report).read(text);
}

}  // namespace mbgen
