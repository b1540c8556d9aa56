#include "interop/phrases/PhraseCoder.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/Counted.h"
#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {

std::vector<std::u16string_view> CharactersOf(std::u16string_view text) {
  std::vector<std::u16string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = DecodeUtf16(text, i).length;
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
    std::vector<std::u16string>& codes = codes_[std::u16string(e.word)];
    if (!codes.empty() && codes.front().size() > e.code.size()) continue;
    if (!codes.empty() && codes.front().size() < e.code.size()) codes.clear();
    if (std::find(codes.begin(), codes.end(), e.code) == codes.end()) {
      codes.emplace_back(e.code);
    }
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
  return DecodeUtf16(text, i).length;
}

// The distinct projections of a character's codes onto the units that the parts taking
// character `k` read, in the order the codes first give them. Each such part, in the
// order of the parts, stands as two units: 1 and the unit, or 0 and 0 when the code has
// no such unit (the part adds nothing).
std::vector<std::u16string> Projections(const std::vector<std::u16string>& codes,
                                        const FormationRule& rule,
                                        const std::vector<std::size_t>& taken, std::size_t k) {
  std::vector<std::u16string> distinct;
  // A character has a code or a few: they are told apart by a look along the few found so
  // far, and only a character of many codes pays for a set.
  constexpr std::size_t kLookedAlong = 16;
  std::set<std::u16string> seen;
  std::u16string projection;
  for (const std::u16string& code : codes) {
    projection.clear();
    for (std::size_t j = 0; j < taken.size(); ++j) {
      if (taken[j] != k) continue;
      const auto unit = static_cast<std::size_t>(rule.parts[j].unit);
      const bool has = unit >= 1 && unit <= code.size();
      projection += has ? u'\1' : u'\0';
      projection += has ? code[unit - 1] : u'\0';
    }
    if (distinct.size() < kLookedAlong) {
      if (std::find(distinct.begin(), distinct.end(), projection) != distinct.end()) continue;
      distinct.push_back(projection);
      if (distinct.size() == kLookedAlong) seen.insert(distinct.begin(), distinct.end());
    } else if (seen.insert(projection).second) {
      distinct.push_back(projection);
    }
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
  std::vector<std::pair<std::size_t, const std::vector<std::u16string>*>> codesTaken;
  bool oneCodeEach = true;
  std::u16string character;
  for (std::size_t i = 0, k = 0; i < phrase.size(); ++k) {
    const std::size_t length = CharacterLength(phrase, i);
    character.assign(phrase.substr(i, length));
    // Only a character the rule takes needs a code, as in ibus-table's parse_phrase and
    // libime's generate: a "，" between the characters taken adds nothing and is no fault.
    if (std::find(taken.begin(), taken.end(), k) != taken.end()) {
      const auto found = codes_.find(character);
      if (found == codes_.end()) {
        return Fault{"the character " + Quoted(character) + " has no code", KindHere()};
      }
      codesTaken.emplace_back(k, &found->second);
      oneCodeEach = oneCodeEach && found->second.size() == 1;
    }
    i += length;
  }
  // Most phrases have one choice: each part's unit straight from its character's code.
  if (oneCodeEach) {
    std::u16string code;
    for (std::size_t j = 0; j < rule->parts.size(); ++j) {
      if (taken[j] == n) continue;
      const auto at = std::find_if(codesTaken.begin(), codesTaken.end(),
                                   [&](const auto& c) { return c.first == taken[j]; });
      const std::u16string& of = at->second->front();
      const auto unit = static_cast<std::size_t>(rule->parts[j].unit);
      if (unit >= 1 && unit <= of.size()) code += of[unit - 1];
    }
    if (code.empty()) return Fault{"the rule gives no code for this phrase", KindHere()};
    return std::vector<std::u16string>{std::move(code)};
  }
  std::map<std::size_t, std::vector<std::u16string>> projections;  // by character taken
  for (const auto& [k, codes] : codesTaken) projections[k] = Projections(*codes, *rule, taken, k);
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
