#include "interop/phrases/PhraseCoder.h"

#include <algorithm>
#include <map>

#include "base/Counted.h"
#include "base/Printable.h"

namespace mbgen {

std::vector<std::u16string_view> CharactersOf(std::u16string_view text) {
  std::vector<std::u16string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    const std::size_t n = pair ? 2 : 1;
    characters.push_back(text.substr(i, n));
    i += n;
  }
  return characters;
}

PhraseCoder::PhraseCoder(const TableContent& content) {
  for (const std::u16string& line : content.ruleLines) {
    if (auto rule = ParseRuleLine(line)) rules_.push_back(std::move(*rule));
  }
  for (const ContentEntry& e : content.entries) {
    if (CharactersOf(e.word).size() != 1) continue;
    std::vector<std::u16string>& codes = codes_[e.word];
    if (!codes.empty() && codes.front().size() > e.code.size()) continue;
    if (!codes.empty() && codes.front().size() < e.code.size()) codes.clear();
    if (std::find(codes.begin(), codes.end(), e.code) == codes.end()) codes.push_back(e.code);
  }
  for (const auto& [character, stem] : content.stems) {
    codes_[std::u16string(1, character)] = {stem};
  }
}

const FormationRule* PhraseCoder::ruleFor(std::size_t characters) const {
  const FormationRule* best = nullptr;
  for (const FormationRule& rule : rules_) {
    if (!rule.orMore && rule.appliesTo(characters)) return &rule;
  }
  for (const FormationRule& rule : rules_) {
    if (rule.orMore && rule.appliesTo(characters) && (!best || rule.length > best->length)) {
      best = &rule;
    }
  }
  return best;
}

namespace {

// The length of the character that begins at `i`: 2 for a surrogate pair, else 1.
std::size_t CharacterLength(std::u16string_view text, std::size_t i) {
  const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                    text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

}  // namespace

std::variant<std::vector<std::u16string>, PhraseCoder::Fault> PhraseCoder::encode(
    std::u16string_view phrase) const {
  // A phrase may be as long as a file: only the characters that the rule's parts take are
  // held, whatever its length.
  std::size_t n = 0;
  for (std::size_t i = 0; i < phrase.size(); i += CharacterLength(phrase, i)) ++n;
  const FormationRule* rule = ruleFor(n);
  if (rule == nullptr) {
    return Fault{"no rule is for phrases of " + Counted(n, "character", "characters"), KindHere()};
  }
  // The character each part takes, or n when the phrase has no such character.
  std::vector<std::size_t> taken;
  for (const RulePart& part : rule->parts) {
    const auto index = static_cast<std::size_t>(part.character);
    if (index == 0 || index > n) {
      taken.push_back(n);
    } else {
      taken.push_back(part.fromEnd ? n - index : index - 1);
    }
  }
  std::map<std::size_t, const std::vector<std::u16string>*> takenCodes;
  std::u16string character;
  for (std::size_t i = 0, k = 0; i < phrase.size(); ++k) {
    const std::size_t length = CharacterLength(phrase, i);
    character.assign(phrase.substr(i, length));
    const auto found = codes_.find(character);
    if (found == codes_.end()) {
      return Fault{"the character " + Quoted(character) + " has no code", KindHere()};
    }
    if (std::find(taken.begin(), taken.end(), k) != taken.end()) takenCodes[k] = &found->second;
    i += length;
  }
  const auto codesOf = [&](std::size_t k) { return takenCodes.at(k); };
  // Every choice of one code per character that a part takes, up to the limit.
  std::vector<std::size_t> varying;
  for (const auto& [i, of] : takenCodes) {
    if (of->size() > 1) varying.push_back(i);
  }
  std::map<std::size_t, std::size_t> choice;  // by character, of those taken
  std::vector<std::u16string> results;
  for (;;) {
    std::u16string code;
    for (std::size_t j = 0; j < rule->parts.size(); ++j) {
      if (taken[j] == n) continue;
      const std::u16string& of = (*codesOf(taken[j]))[choice[taken[j]]];
      const auto unit = static_cast<std::size_t>(rule->parts[j].unit);
      if (unit >= 1 && unit <= of.size()) code += of[unit - 1];
    }
    if (!code.empty() && std::find(results.begin(), results.end(), code) == results.end()) {
      results.push_back(std::move(code));
    }
    if (results.size() >= kMaxCandidates) break;
    // The next choice, the last varying character fastest.
    std::size_t k = varying.size();
    while (k > 0) {
      const std::size_t i = varying[k - 1];
      if (++choice[i] < codesOf(i)->size()) break;
      choice[i] = 0;
      --k;
    }
    if (k == 0) break;
  }
  if (results.empty()) return Fault{"the rule gives no code for this phrase", KindHere()};
  return results;
}

}  // namespace mbgen
