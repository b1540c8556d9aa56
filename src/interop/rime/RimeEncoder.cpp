#include "interop/rime/RimeEncoder.h"

#include <algorithm>

#include "base/Utf16.h"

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

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> CharactersOfUtf8(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = EndOfUtf8Character(text, begin);
    characters.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return characters;
}

}  // namespace

RimeEncoder::RimeEncoder(const RimeHead& head, ImportReport& report)
    : head_(head), excludes_(head.excludePatterns, report) {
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

bool RimeEncoder::excluded(std::string_view code) {
  if (excludes_.empty()) return false;
  const auto known = excludedCodes_.find(code);
  if (known != excludedCodes_.end()) return known->second;
  const bool match = excludes_.matches(code);
  excludedCodes_.emplace(std::string(code), match);
  return match;
}

bool RimeEncoder::encode(std::string_view phrase, RimePhraseCollector& collector) {
  const std::vector<std::string_view> characters = CharactersOfUtf8(phrase);
  Search search{phrase, collector, {}, kEncoderDfsLimit};
  if (head_.ruleBasedEncoder) {
    if (static_cast<int>(characters.size()) > maxRuleLength_) return false;
    return byRules(search, characters, 0);
  }
  if (static_cast<int>(characters.size()) > kMaxPhraseLength) return false;
  return byJoining(search, 0);
}

// Every choice of one code for each character, in the order the collector gives them.
bool RimeEncoder::byRules(Search& search, const std::vector<std::string_view>& characters,
                          std::size_t at) {
  if (at == characters.size()) {
    --search.limit;
    std::string made;
    if (!applyRules(search.code, made)) return false;
    search.collector.createEntry(search.phrase, made);
    return true;
  }
  std::vector<std::string_view> codes;
  if (!search.collector.translateWord(characters[at], codes)) return false;
  bool any = false;
  for (const std::string_view x : codes) {
    if (excluded(x)) continue;
    search.code.emplace_back(x);
    any = byRules(search, characters, at + 1) || any;
    search.code.pop_back();
    if (search.limit <= 0) return any;
  }
  return any;
}

// Every cut of the phrase into words, the longest first word first, and every choice of
// their codes.
bool RimeEncoder::byJoining(Search& search, std::size_t at) {
  const std::string_view phrase = search.phrase;
  if (at == phrase.size()) {
    --search.limit;
    std::string joined;
    for (std::size_t i = 0; i < search.code.size(); ++i) {
      if (i > 0) joined += ' ';
      joined += search.code[i];
    }
    search.collector.createEntry(phrase, joined);
    return true;
  }
  if (++search.steps > kMaxEncoderSteps) {
    search.limit = 0;
    return false;
  }
  bool any = false;
  std::vector<std::string_view> codes;
  for (std::size_t k = phrase.size() - at; k > 0; --k) {
    // A piece that ends inside a character is no word of the table.
    if (at + k < phrase.size() && IsUtf8Continuation(phrase[at + k])) continue;
    if (!search.collector.translateWord(phrase.substr(at, k), codes)) continue;
    for (const std::string_view x : codes) {
      search.code.emplace_back(x);
      any = byJoining(search, at + k) || any;
      search.code.pop_back();
      if (search.limit <= 0) return any;
    }
  }
  return any;
}

// Where unit `index` of a character's code is (from the end when negative); tail
// anchors are not counted, and from the end the first anchor after `start` ends the
// code. Negative when there is no such unit.
int RimeEncoder::unitIndex(const std::string& code, int index, int start) const {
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
bool RimeEncoder::applyRules(const std::vector<std::string>& code, std::string& result) const {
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

}  // namespace mbgen
