#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/MessageLimit.h"
#include "interop/phrases/FormationRule.h"
#include "table/TableContent.h"

namespace mbgen {

// The codes of new phrases by a table's rules. The rule for a phrase of n characters is
// the ce rule of n, else the ca rule of the largest length up to n. Part pXY takes unit
// Y of character X from the start, nXY of character X from the end; a part that names
// a character or unit the phrase does not have adds nothing. Each character's code is
// its phrase-building code where the table keeps one (TableContent::formationCodes, the
// same of a source as of the table compiled from it), otherwise its longest code; when
// it has several codes of that length, the phrase gets a code for each (at most
// kMaxCandidates in all).
class PhraseCoder {
 public:
  static constexpr std::size_t kMaxCandidates = 16;

  explicit PhraseCoder(const TableContent& content);

  // Why a phrase has no code, and the kind of that reason.
  struct Fault {
    std::string reason;  // UTF-8, lower case
    MessageKind kind;
  };

  // The candidate codes of a phrase (UTF-16, characters as code points), or why there
  // are none: a character without a code, no rule for its length.
  std::variant<std::vector<std::u16string>, Fault> encode(std::u16string_view phrase) const;

  const std::vector<FormationRule>& rules() const { return rules_; }

 private:
  const FormationRule* ruleFor(std::size_t characters) const;

  std::vector<FormationRule> rules_;
  std::unordered_map<std::u16string, std::vector<std::u16string>> codes_;
};

// The characters of a text: each code point, a surrogate pair as one.
std::vector<std::u16string_view> CharactersOf(std::u16string_view text);

}  // namespace mbgen
