#include "interop/phrases/PhraseCoder.h"

#include <algorithm>
#include <map>
#include <set>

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
  for (const auto& [character, stem] : content.formationCodes) {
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

// The distinct projections of a character's codes onto the units that the parts taking
// character `k` read, in the order the codes first give them. Each such part, in the
// order of the parts, stands as two units: 1 and the unit, or 0 and 0 when the code has
// no such unit (the part adds nothing).
std::vector<std::u16string> Projections(const std::vector<std::u16string>& codes,
                                        const FormationRule& rule,
                                        const std::vector<std::size_t>& taken, std::size_t k) {
  std::vector<std::u16string> distinct;
  std::set<std::u16string> seen;
  for (const std::u16string& code : codes) {
    std::u16string projection;
    for (std::size_t j = 0; j < taken.size(); ++j) {
      if (taken[j] != k) continue;
      const auto unit = static_cast<std::size_t>(rule.parts[j].unit);
      const bool has = unit >= 1 && unit <= code.size();
      projection += has ? u'\1' : u'\0';
      projection += has ? code[unit - 1] : u'\0';
    }
    if (seen.insert(projection).second) distinct.push_back(std::move(projection));
  }
  return distinct;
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
  // Of each character a part takes, only the units its parts read matter: its codes are
  // kept as their distinct projections onto those units, in the order the codes first
  // give them. Choices that give the same code are so never walked twice, and at most
  // 2^parts choices give one code, so the walk ends after a bounded number of steps.
  std::map<std::size_t, std::vector<std::u16string>> projections;  // by character taken
  std::u16string character;
  for (std::size_t i = 0, k = 0; i < phrase.size(); ++k) {
    const std::size_t length = CharacterLength(phrase, i);
    character.assign(phrase.substr(i, length));
    const auto found = codes_.find(character);
    if (found == codes_.end()) {
      return Fault{"the character " + Quoted(character) + " has no code", KindHere()};
    }
    if (std::find(taken.begin(), taken.end(), k) != taken.end()) {
      projections[k] = Projections(found->second, *rule, taken, k);
    }
    i += length;
  }
  // The place in its character's projection of each part's unit, in the order of the parts.
  std::vector<std::size_t> place(rule->parts.size(), 0);
  for (const auto& [k, of] : projections) {
    std::size_t p = 0;
    for (std::size_t j = 0; j < taken.size(); ++j) {
      if (taken[j] == k) place[j] = p++;
    }
  }
  // Every choice of one projection per character that a part takes, up to the limit.
  std::vector<std::size_t> varying;
  for (const auto& [i, of] : projections) {
    if (of.size() > 1) varying.push_back(i);
  }
  std::map<std::size_t, std::size_t> choice;  // by character, of those taken
  std::vector<std::u16string> results;
  for (;;) {
    std::u16string code;
    for (std::size_t j = 0; j < rule->parts.size(); ++j) {
      if (taken[j] == n) continue;
      const std::u16string& of = projections.at(taken[j])[choice[taken[j]]];
      if (of[2 * place[j]] != 0) code += of[2 * place[j] + 1];
    }
    if (!code.empty() && std::find(results.begin(), results.end(), code) == results.end()) {
      results.push_back(std::move(code));
    }
    if (results.size() >= kMaxCandidates) break;
    // The next choice, the last varying character fastest.
    std::size_t k = varying.size();
    while (k > 0) {
      const std::size_t i = varying[k - 1];
      if (++choice[i] < projections.at(i).size()) break;
      choice[i] = 0;
      --k;
    }
    if (k == 0) break;
  }
  if (results.empty()) return Fault{"the rule gives no code for this phrase", KindHere()};
  return results;
}

}  // namespace mbgen
