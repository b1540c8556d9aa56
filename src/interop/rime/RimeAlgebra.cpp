/*
 * Reads a speller's text rules once, in the constructor, and then passes syllables through them in
 * order in spell. A rule becomes a character table or an RE2 pattern, with a replacement where it
 * needs one; an unreadable rule empties the whole list, while one ranked lower or refused by RE2
 * is only skipped and named in a warning. spell hands copies of its spellings to apply, which
 * rewrites them in place and says whether a rule took effect, and the results are the next rule's
 * input. apply draws on stepsLeft_, one budget for all syllables of the object, before it matches.
 */
#include "interop/rime/RimeAlgebra.h"

#include <re2/re2.h>

#include <algorithm>
#include <map>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {

enum class Verb { Transliterate, Transform, Derive, Erase };

struct RimeAlgebra::Rule {
  Verb verb = Verb::Transform;
  // Null for xlit, so apply has to branch off for Transliterate before it touches the pattern.
  std::unique_ptr<RE2> pattern;           // all but xlit
  std::string replacement;                // xform, derive
  std::map<char32_t, std::string> table;  // xlit: a character and the UTF-8 of the one it becomes
  std::uint64_t stepsPerByte = 1;         // the program's size: the most a byte can cost
};

namespace {

// The parts of a rule as rime splits it: at every separator, the first character that is
// no small letter; the verb before the first.
std::vector<std::string_view> PartsOf(std::string_view rule) {
  // The separator cannot be escaped, and a closing one leaves an empty last part: "xform/a/b/"
  // gives "xform", "a", "b" and "", four parts, where "xform/a/b" gives three. A rule of small
  // letters alone, or an empty one, gives no parts at all.
  std::vector<std::string_view> parts;
  const std::size_t at = rule.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
  if (at == std::string_view::npos) return parts;
  const char separator = rule[at];
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = rule.find(separator, begin);
    parts.push_back(rule.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return parts;
}

// The characters of a text, a byte that begins none taken as one of its own.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character c = DecodeUtf8(text, at);
    // A bad byte decodes to length 0; counting it as 1 is what moves the walk on.
    const std::size_t length = c.length == 0 ? 1 : c.length;
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

// Keys both the xlit table and the lookups in it, so stray bytes can be mapped too: a lone 0xFF
// has the key 0x1100FF, above the last code point 0x10FFFF.
char32_t KeyOf(std::string_view character) {
  const Utf8Character c = DecodeUtf8(character, 0);
  // A byte that is no character gets a value no character has.
  return c.length == character.size() ? c.value
                                      : 0x110000 + static_cast<unsigned char>(character[0]);
}

// The replacement of one match, as a Perl format says it: $N, ${N}, $&, $`, $', $$, and
// a backslash taking the character after it (\n, \t as the controls).
void Expand(std::string_view format, std::string_view subject, const re2::StringPiece* groups,
            int count, std::string& out) {
  // A group the pattern lacks, or one that took no part in the match, adds nothing.
  auto group = [&](int n) {
    if (n >= 0 && n < count && groups[n].data() != nullptr) {
      out.append(groups[n].data(), groups[n].size());
    }
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\\' && i + 1 < format.size()) {
      const char next = format[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
      continue;
    }
    if (c != '$' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char next = format[i + 1];
    if (next == '$') {
      out += '$';
      ++i;
    } else if (next == '&') {
      group(0);
      ++i;
    } else if (next == '`') {
      // The offset is a difference of pointers, so groups must point into the very buffer that
      // subject views.
      out.append(subject.data(), static_cast<std::size_t>(groups[0].data() - subject.data()));
      ++i;
    } else if (next == '\'') {
      const std::size_t end =
          static_cast<std::size_t>(groups[0].data() - subject.data()) + groups[0].size();
      out.append(subject.substr(end));
      ++i;
    } else if (next >= '0' && next <= '9') {
      // As many digits as name a group.
      int n = next - '0';
      // A further digit is taken only while the number still names a group: with one group (count
      // 2), $12 is group 1 followed by the character 2; with twelve groups it is group 12.
      ++i;
      while (i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9' &&
             n * 10 + (format[i + 1] - '0') < count) {
        n = n * 10 + (format[i + 1] - '0');
        ++i;
      }
      group(n);
    } else if (next == '{') {
      const std::size_t close = format.find('}', i + 2);
      // Stays -1 unless one to three digits stand between the braces; then only the $ is written,
      // and the brace and what follows are copied as plain text by the next rounds.
      int n = -1;
      if (close != std::string_view::npos && close > i + 2 && close - i - 2 <= 3) {
        n = 0;
        for (std::size_t k = i + 2; k < close; ++k) {
          if (format[k] < '0' || format[k] > '9') n = -1;
          if (n >= 0) n = n * 10 + (format[k] - '0');
        }
      }
      if (n < 0) {
        out += c;
        continue;
      }
      group(n);
      i = close;
    } else {
      out += c;
    }
  }
}

}  // namespace

RimeAlgebra::RimeAlgebra(const std::vector<std::string>& rules, const std::string& where,
                         ImportReport& report) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(kMemoryPerRule);
  std::vector<std::string> lower;
  std::vector<std::string> refused;
  // Drops the rules already read as well, so that empty() becomes true. Each caller returns right
  // after it, which also skips the summary warnings at the end.
  auto unreadable = [&](const std::string& rule, const std::string& why) {
    rules_.clear();
    report.warn({}, where + ": the rule " + QuotedUtf8(rule) + " " + why +
                        "; rime applies none of the algebra, and neither does the import");
  };
  if (rules.size() > kMostRules) {
    report.warn({}, where + ": " + std::to_string(rules.size()) + " rules, more than the " +
                        std::to_string(kMostRules) + " read; none is applied");
    return;
  }
  for (const std::string& text : rules) {
    if (text.size() > kLongestRule) {
      {
        unreadable(text, "is longer than " + std::to_string(kLongestRule) + " bytes");
        return;
      }
    }
    const std::vector<std::string_view> parts = PartsOf(text);
    if (parts.empty()) {
      unreadable(text, "has no separator");
      return;
    }
    const std::string_view verb = parts[0];
    auto rule = std::make_unique<Rule>();
    if (verb == "xform" || verb == "derive" || verb == "fuzz" || verb == "abbrev") {
      if (parts.size() < 3 || parts[1].empty()) {
        unreadable(text, "lacks a part");
        return;
      }
      // These are set aside only after the check for missing parts, so a malformed abbrev still
      // turns off the whole algebra. Their patterns are never compiled. A derive with some other
      // tag is applied as a plain one.
      if (verb == "fuzz" || verb == "abbrev" ||
          (verb == "derive" && parts.size() > 3 &&
           (parts[3] == "abbrev" || parts[3] == "fuzz" || parts[3] == "correction"))) {
        ++lowerRanked_;
        lower.push_back(text);
        continue;
      }
      rule->verb = verb == "xform" ? Verb::Transform : Verb::Derive;
      rule->replacement = std::string(parts[2]);
    } else if (verb == "erase") {
      if (parts.size() < 2 || parts[1].empty()) {
        unreadable(text, "lacks a part");
        return;
      }
      rule->verb = Verb::Erase;
    } else if (verb == "xlit") {
      if (parts.size() < 3) {
        unreadable(text, "lacks a part");
        return;
      }
      const std::vector<std::string_view> from = Characters(parts[1]);
      const std::vector<std::string_view> to = Characters(parts[2]);
      if (from.size() != to.size()) {
        {
          unreadable(text, "maps " + std::to_string(from.size()) + " characters to " +
                               std::to_string(to.size()));
          return;
        }
      }
      for (std::size_t k = 0; k < from.size(); ++k) {
        // A character given twice in FROM takes its last counterpart: xlit/aa/xy/ turns a into y.
        rule->table[KeyOf(from[k])] = std::string(to[k]);
      }
      rule->verb = Verb::Transliterate;
      rules_.push_back(std::move(rule));
      continue;
    } else {
      {
        unreadable(text, "has a verb rime does not know");
        return;
      }
    }
    rule->pattern = std::make_unique<RE2>(std::string(parts[1]), options);
    // Also false for a pattern whose program does not fit in kMemoryPerRule. Only this rule is
    // skipped; those before and after it stay.
    if (!rule->pattern->ok()) {
      ++notTaken_;
      refused.push_back(text + " (" +
                        Printable(std::string_view(rule->pattern->error()), kShownField) + ")");
      continue;
    }
    // At least 1, so that no rule is free of charge.
    rule->stepsPerByte = static_cast<std::uint64_t>(std::max(1, rule->pattern->ProgramSize()));
    rules_.push_back(std::move(rule));
  }
  auto named = [](const std::vector<std::string>& list) {
    std::string text;
    for (std::size_t k = 0; k < list.size() && k < 5; ++k) {
      text += (k > 0 ? ", " : "") + QuotedUtf8(list[k]);
    }
    if (list.size() > 5) text += " and " + std::to_string(list.size() - 5) + " more";
    return text;
  };
  if (!lower.empty()) {
    report.warn({}, where + ": " + std::to_string(lower.size()) +
                        " rules of abbreviations or fuzzy spellings, which rime ranks below "
                        "the codes, are not applied: " +
                        named(lower));
  }
  if (!refused.empty()) {
    report.warn({}, where + ": " + std::to_string(refused.size()) +
                        " rules are not applied, since their patterns need backtracking or are "
                        "no regular expression RE2 takes: " +
                        named(refused) +
                        "; the codes of the syllables they change differ from rime's");
  }
}

// Defined here, where Rule is complete, as the unique_ptrs in rules_ need to delete it.
RimeAlgebra::~RimeAlgebra() = default;

void RimeAlgebra::charge(const Rule& rule, std::size_t length) {
  // The one added makes an empty spelling cost something too: a program of 20 on 5 bytes costs 20
  // * 6 = 120 steps. The comparison comes before the subtraction, as the unsigned stepsLeft_ would
  // otherwise wrap.
  const std::uint64_t steps = rule.stepsPerByte * (static_cast<std::uint64_t>(length) + 1);
  if (steps > stepsLeft_) {
    throw Error("the speller's algebra takes more than " + std::to_string(kMostSteps) +
                " steps of its rules' patterns to spell the syllables");
  }
  stepsLeft_ -= steps;
}

// Applies one rule to a spelling as rime does; whether it changed it. Erase leaves it
// empty.
bool RimeAlgebra::apply(const Rule& rule, std::string& spelling) {
  charge(rule, spelling.size());
  if (rule.verb == Verb::Transliterate) {
    std::string out;
    bool changed = false;
    for (const std::string_view c : Characters(spelling)) {
      const auto to = rule.table.find(KeyOf(c));
      if (to == rule.table.end()) {
        out += c;
      } else {
        out += to->second;
        changed = true;
      }
    }
    if (changed) spelling = std::move(out);
    return changed;
  }
  // subject and the groups view spelling's own bytes, so spelling must stay unchanged until the
  // loop is over; the result grows in out.
  const re2::StringPiece subject(spelling);
  if (rule.verb == Verb::Erase) {
    if (!RE2::FullMatch(subject, *rule.pattern)) return false;
    spelling.clear();
    return true;
  }
  // Every match, left to right; after an empty match the next search starts a character
  // on.
  const int count = rule.pattern->NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(count));
  std::string out;
  std::size_t from = 0;  // the next search
  std::size_t copied = 0;
  bool matched = false;
  // For x* replaced by - on "ab", the empty match at 0 writes - and copies a, the one at 1 writes
  // - and copies b, and the one at 2 writes the last - and ends the loop: "-a-b-".
  while (from <= spelling.size()) {
    if (!rule.pattern->Match(subject, from, spelling.size(), RE2::UNANCHORED, groups.data(),
                             count)) {
      break;
    }
    matched = true;
    const std::size_t begin = static_cast<std::size_t>(groups[0].data() - subject.data());
    const std::size_t end = begin + groups[0].size();
    out.append(spelling, copied, begin - copied);
    Expand(rule.replacement, spelling, groups.data(), count, out);
    // Stops a replacement that repeats the text around it from growing out further; the tail added
    // after the loop only makes it longer.
    if (out.size() > kLongestSpelling * 4) break;  // it is dropped below all the same
    copied = end;
    if (end > begin) {
      from = end;
      continue;
    }
    if (end >= spelling.size()) break;
    // Steps over a whole character, so that no match starts inside one; without the step the same
    // empty match would be found forever. The new search is charged for the bytes that remain.
    const std::size_t next = EndOfUtf8Character(spelling, end);
    out.append(spelling, end, next - end);
    copied = next;
    from = next;
    charge(rule, spelling.size() - from);
  }
  if (!matched) return false;
  if (copied < spelling.size()) out.append(spelling, copied, std::string::npos);
  if (out == spelling) return false;
  spelling = std::move(out);
  return true;
}

// With derive/^n/l/ and then xform/i$/y/, "ni" becomes "ni" and "li", and those become "ny" and
// "ly". The limits are checked in keep, so without rules the syllable comes back as it is.
std::vector<std::string> RimeAlgebra::spell(std::string_view syllable) {
  std::vector<std::string> spellings{std::string(syllable)};
  std::vector<std::string> next;
  for (const std::unique_ptr<Rule>& rule : rules_) {
    next.clear();
    auto keep = [&](std::string&& s) {
      if (s.empty()) return;
      // Duplicates go before the limits are checked, so they are not counted as dropped, and the
      // first keeps its place. Of 40 spellings that each derive a new one, the first 32 pairs fill
      // the 64 places and the other 16 spellings are dropped.
      if (std::find(next.begin(), next.end(), s) != next.end()) return;
      if (s.size() > kLongestSpelling || next.size() >= kMostSpellings) {
        ++spellingsDropped_;
        return;
      }
      next.push_back(std::move(s));
    };
    for (std::string& spelling : spellings) {
      // apply works on a copy, since derive still needs the spelling it started from.
      std::string result = spelling;
      const bool applied = apply(*rule, result);
      if (applied && rule->verb == Verb::Derive) {
        keep(std::move(spelling));
        keep(std::move(result));
      } else if (applied) {
        keep(std::move(result));  // an erased spelling is empty, and not kept
      } else {
        keep(std::move(spelling));
      }
    }
    spellings.swap(next);
    if (spellings.empty()) break;
  }
  return spellings;
}

}  // namespace mbgen
