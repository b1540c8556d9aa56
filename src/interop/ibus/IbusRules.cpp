/*
 * Translates phrase-building rules between ibus-table's one-line notation and this program's rule
 * lines. Reading splits the text at semicolons, each piece at its colon and the body at plus
 * signs, and builds a FormationRule that RuleLineText turns into a line. A piece that fails a
 * check is reported once and dropped whole, while the pieces after it are still read. Writing goes
 * the other way through ParseRuleLine, so both directions share FormationRule as their middle
 * form.
 */
#include "interop/ibus/IbusRules.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {
namespace {

// A signed decimal of one or two digits at text[at], moving at past it.
std::optional<int> SignedNumber(std::string_view text, std::size_t& at) {
  bool negative = false;
  if (at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  int value = 0;
  std::size_t digits = 0;
  // The digit bound keeps value from overflowing on a long run; digits left unread make the
  // caller's test against head.size() fail.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

// One part: p, the character (negative from the end), the unit (negative from the end).
// ibus writes both numbers as one or more digits; "p11" is 1 and 1, "p-11" -1 and 1,
// "p1-1" 1 and -1, so each number takes one digit unless a minus introduces it.
std::variant<RulePart, std::string> ReadPart(std::string_view text) {
  if (text.size() < 3 || text[0] != 'p') return std::string("is no part p<char><unit>");
  std::size_t at = 1;
  auto number = [&]() -> std::optional<int> {
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
      negative = true;
      ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    // Exactly one digit is taken, since no separator stands between the two numbers: "p-11" gives
    // -1, then 1.
    const int value = text[at++] - '0';
    return negative ? -value : value;
  };
  const auto character = number();
  const auto unit = number();
  // Text left after the second number fails too, so "p111" is refused, not cut to "p11".
  if (!character || !unit || at != text.size()) return std::string("is no part p<char><unit>");
  if (*unit < 0) return std::string("counts code units from the end, which a rule line cannot say");
  RulePart part;
  part.fromEnd = *character < 0;
  part.character = part.fromEnd ? -*character : *character;
  part.unit = *unit;
  if (part.character > kMaxRuleDigit || part.unit > kMaxRuleDigit) {
    return std::string("names a character or unit past the eighth");
  }
  return part;
}

}  // namespace

std::vector<std::string> RuleLinesFromIbusRules(std::string_view rules, const Origin& where,
                                                ImportReport& report) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin <= rules.size()) {
    const std::size_t end = std::min(rules.find(';', begin), rules.size());
    const std::string_view text = TrimBlanks(rules.substr(begin, end - begin));
    // For the last piece end is rules.size(), so begin passes it and the loop stops. A closing
    // semicolon gives one more, empty piece, which is skipped without a report.
    begin = end + 1;
    if (text.empty()) continue;
    auto fail = [&](const std::string& why) {
      report.warn(where, "the rule " + QuotedUtf8(text) + " is left out: " + why);
    };
    const std::size_t colon = text.find(':');
    const std::string_view head = text.substr(0, colon);
    // The size test must come before head[0] and head[1] are read.
    if (colon == std::string_view::npos || head.size() < 3 || head[0] != 'c' ||
        (head[1] != 'a' && head[1] != 'e')) {
      fail("it does not begin with ceN: or caN:");
      continue;
    }
    std::size_t at = 2;
    const auto length = SignedNumber(head, at);
    if (!length || at != head.size() || *length < 0 || *length > kMaxRuleDigit) {
      fail("a rule line names phrase lengths from 0 to 8");
      continue;
    }
    FormationRule rule;
    rule.orMore = head[1] == 'a';
    rule.length = *length;
    const std::string_view body = text.substr(colon + 1);
    bool ok = true;
    // The <= lets an empty piece reach ReadPart, so "ce2:" and "ce2:p11+" are reported, not taken
    // as shorter rules. The loop ends at the first bad part, which gives one report for a rule.
    for (std::size_t p = 0; ok && p <= body.size();) {
      const std::size_t plus = std::min(body.find('+', p), body.size());
      const auto part = ReadPart(TrimBlanks(body.substr(p, plus - p)));
      if (const auto* why = std::get_if<std::string>(&part)) {
        fail("the part " + QuotedUtf8(body.substr(p, plus - p)) + " " + *why);
        ok = false;
      } else {
        rule.parts.push_back(std::get<RulePart>(part));
      }
      p = plus + 1;
    }
    if (!ok) continue;
    if (!FitsRuleLine(rule)) {
      fail("a rule line has 1 to 8 parts");
      continue;
    }
    lines.push_back(RuleLineText(rule));
  }
  return lines;
}

std::string IbusRulesFromRuleLines(const std::vector<std::u16string>& lines) {
  std::string rules;
  for (const std::u16string& line : lines) {
    const auto rule = ParseRuleLine(line);
    if (!rule) continue;
    if (!rules.empty()) rules += ';';
    rules += rule->orMore ? "ca" : "ce";
    rules += std::to_string(rule->length);
    // The first part follows a colon and the later ones a plus: length 2 with parts 1,1 and 2,1
    // becomes "ce2:p11+p21".
    char separator = ':';
    for (const RulePart& part : rule->parts) {
      rules += separator;
      rules += 'p';
      if (part.fromEnd) rules += '-';
      rules += std::to_string(part.character);
      rules += std::to_string(part.unit);
      separator = '+';
    }
  }
  return rules;
}

}  // namespace mbgen
