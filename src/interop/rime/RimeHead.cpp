/*
 * Reads the YAML head of a rime dictionary into a RimeHead. The text is parsed in place, then one
 * reader walks the tree key by key, starting from the defaults of RimeHead and overwriting what
 * the head states in a usable form. A head that is no mapping, or whose columns lack the text,
 * ends in an exception; lesser trouble is either warned about with its line or passed over,
 * leaving the default. Each encoder rule is taken twice, once as rime states it and once as a rule
 * line.
 */
#include "interop/rime/RimeHead.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <streambuf>
#include <string_view>
#include <variant>

#include "base/Error.h"
#include "base/Printable.h"
#include "interop/rime/RimeFormula.h"

namespace mbgen {
namespace {

// The characters of a text as a stream, without a copy of them.
class ViewBuffer : public std::streambuf {
 public:
  // The whole text is the get area, so reading past its end is simply end of file. The buffer owns
  // nothing: the text has to outlive it and the stream on top.
  explicit ViewBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }
};

Origin At(const Origin& head, const YAML::Node& node) {
  Origin where = head;
  const YAML::Mark mark = node.Mark();
  if (mark.line >= 0) where.line = head.line + static_cast<std::size_t>(mark.line);
  return where;
}

// The scalar of a node, or none when the node is no scalar.
std::optional<std::string> Scalar(const YAML::Node& node) {
  // IsDefined has to be asked first: a missing key looked up through a const node gives a node
  // that throws when asked for its type.
  if (!node.IsDefined() || !node.IsScalar()) return std::nullopt;
  return node.Scalar();
}

// Takes digits alone, so a sign or a blank means no value. Nine digits reach at most 999999999,
// which fits a 32-bit int, so the sum cannot overflow.
std::optional<int> Integer(const YAML::Node& node) {
  const auto text = Scalar(node);
  if (!text || text->empty() || text->size() > 9) return std::nullopt;
  int value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A number as rime's settings read one; none when the value is no number.
std::optional<double> Number(const YAML::Node& node) {
  const auto text = Scalar(node);
  if (!text || text->empty() || text->size() > 40) return std::nullopt;
  double value = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, value);
  // The whole text must be used up, so "5%" is no number. from_chars also accepts "inf" and "nan",
  // which the last test turns away.
  if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "true" or "false" in any case, as rime reads a switch; none otherwise.
std::optional<bool> Switch(const YAML::Node& node) {
  auto text = Scalar(node);
  if (!text) return std::nullopt;
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // may hold for bytes past 127.
  for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (*text == "true") return true;
  if (*text == "false") return false;
  return std::nullopt;
}

// Fills one RimeHead from the root node. It keeps only references, so the origin and the report
// must outlive it.
class HeadReader {
 public:
  HeadReader(const Origin& where, ImportReport& report) : where_(where), report_(report) {}

  RimeHead read(const YAML::Node& root) {
    if (!root.IsMap()) throw Error("the head of the dictionary is no YAML mapping");
    RimeHead head;
    if (const YAML::Node name = root["name"]) {
      if (auto text = Scalar(name)) head.name = *text;
    }
    if (const YAML::Node sort = root["sort"]) {
      const auto text = Scalar(sort);
      // A sort that is no scalar equals neither word, so it is warned about too, shown as an empty
      // text.
      if (text == "original") {
        head.sortByWeight = false;
      } else if (text != "by_weight") {
        report_.warn(At(where_, sort), "sort: the order " + QuotedUtf8(text.value_or("")) +
                                           " is unknown; entries are ordered by weight");
      }
    }
    if (const YAML::Node columns = root["columns"]) readColumns(columns, head);
    if (const YAML::Node imports = root["import_tables"]) {
      if (!imports.IsSequence()) {
        report_.warn(At(where_, imports), "import_tables is no list; no table is imported");
      } else {
        for (const YAML::Node& table : imports) {
          if (auto name = Scalar(table)) head.importTables.push_back(*name);
        }
      }
    }
    if (const YAML::Node encoder = root["encoder"]) {
      if (const YAML::Node rules = encoder.IsMap() ? encoder["rules"] : YAML::Node()) {
        if (rules.IsSequence()) {
          // Set for an empty list as well, and whatever becomes of the single rules: the list
          // alone makes the encoder rule-based.
          head.ruleBasedEncoder = true;
          for (const YAML::Node& rule : rules) readRule(rule, head);
        }
      }
      if (encoder.IsMap()) readEncoder(encoder, head);
    }
    readVocabulary(root, head);
    return head;
  }

 private:
  void readColumns(const YAML::Node& columns, RimeHead& head) {
    if (!columns.IsSequence()) {
      report_.warn(At(where_, columns), "columns is no list; the columns are text, code, weight");
      return;
    }
    // The defaults must go first, or a column the list omits would keep its usual place. [code,
    // text] gives code 0 and text 1 and leaves weight at -1.
    head.columns = {-1, -1, -1, -1};
    int index = 0;
    for (const YAML::Node& column : columns) {
      const std::string name = Scalar(column).value_or("");
      int* field = name == "text"     ? &head.columns.text
                   : name == "code"   ? &head.columns.code
                   : name == "weight" ? &head.columns.weight
                   : name == "stem"   ? &head.columns.stem
                                      : nullptr;
      if (field == nullptr) {
        report_.warn(At(where_, column),
                     "the column " + QuotedUtf8(name) + " is unknown; its field is not read");
      } else if (*field < 0) {
        *field = index;
      }
      // Unknown and repeated columns still take up a field, so the index moves on for them: [text,
      // foo, code] gives text 0 and code 2. For a repeated name the first position stays.
      ++index;
    }
    if (head.columns.text < 0) throw Error("the columns name no text column");
  }

  void readVocabulary(const YAML::Node& root, RimeHead& head) {
    if (const YAML::Node use = root["use_preset_vocabulary"]) {
      head.usePresetVocabulary = Switch(use).value_or(false);
    }
    // Comes after use_preset_vocabulary because naming a vocabulary switches it on even against a
    // "false" there. An empty name keeps the default one.
    if (const YAML::Node vocabulary = root["vocabulary"]; vocabulary && vocabulary.IsScalar()) {
      head.usePresetVocabulary = true;
      if (!vocabulary.Scalar().empty()) head.vocabulary = vocabulary.Scalar();
    }
    if (const YAML::Node length = root["max_phrase_length"]) {
      const auto value = Number(length);
      // Only whole numbers from 1 to 1000 count, so "4.0" gives 4, while "4.5" or "0" leave the
      // default of no limit.
      if (value && *value >= 1 && *value <= 1000 && *value == std::floor(*value)) {
        head.maxPhraseLength = static_cast<int>(*value);
      }
    }
    if (const YAML::Node weight = root["min_phrase_weight"]) {
      if (const auto value = Number(weight); value && *value > 0) head.minPhraseWeight = *value;
    }
  }

  void readEncoder(const YAML::Node& encoder, RimeHead& head) {
    if (const YAML::Node excludes = encoder["exclude_patterns"];
        excludes && excludes.IsSequence()) {
      for (const YAML::Node& pattern : excludes) {
        if (auto text = Scalar(pattern)) head.excludePatterns.push_back(*text);
      }
    }
    if (auto anchor = Scalar(encoder["tail_anchor"])) head.tailAnchor = *anchor;
  }

  // The rule as rime's encoder takes it: a formula of pairs of a capital and a small
  // letter, and a length or a range of lengths.
  static void readEncoderRule(const YAML::Node& rule, const std::string& formula, RimeHead& head) {
    if (formula.empty() || formula.size() % 2 != 0) return;
    for (std::size_t i = 0; i < formula.size(); i += 2) {
      if (formula[i] < 'A' || formula[i] > 'Z' || formula[i + 1] < 'a' || formula[i + 1] > 'z') {
        return;
      }
    }
    RimeEncoderRule made;
    made.formula = formula;
    if (const YAML::Node equal = rule["length_equal"]) {
      const auto length = Integer(equal);
      if (!length) return;
      made.minLength = made.maxLength = *length;
    } else if (const YAML::Node range = rule["length_in_range"]) {
      if (!range.IsSequence() || range.size() != 2) return;
      const auto low = Integer(range[0]);
      const auto high = Integer(range[1]);
      // A range written backwards, or with an end that is no plain number, drops the rule here
      // without a message; readRule does the warning for what it cannot use.
      if (!low || !high || *low > *high) return;
      made.minLength = *low;
      made.maxLength = *high;
    }
    head.encoderRules.push_back(std::move(made));
  }

  void readRule(const YAML::Node& rule, RimeHead& head) {
    if (!rule.IsMap()) return;
    const std::string formula = Scalar(rule["formula"]).value_or("");
    // Must come before the checks below, which may return early: "AaAzBaBbBz" is kept for the
    // encoder although its z makes it impossible as a rule line.
    readEncoderRule(rule, formula, head);
    std::optional<int> length;
    bool orMore = false;
    std::string said;
    if (const YAML::Node equal = rule["length_equal"]) {
      length = Integer(equal);
      said = "length_equal: " + Scalar(equal).value_or("?");
    } else if (const YAML::Node range = rule["length_in_range"]) {
      if (range.IsSequence() && range.size() == 2) {
        length = Integer(range[0]);
        said = "length_in_range: [" + Scalar(range[0]).value_or("?") + ", " +
               Scalar(range[1]).value_or("?") + "]";
      }
      // The rule line gets only the lower end: [4, 10] becomes four or more characters, while the
      // encoder rule keeps the 10.
      orMore = true;
    }
    const std::string text = said + ", formula: " + formula;
    if (!length) {
      report_.warn(At(where_, rule), "the encoder rule " + QuotedUtf8(text) +
                                         " has no phrase length; it is left out");
      return;
    }
    const auto made = RuleFromRimeFormula(formula, *length, orMore);
    if (const auto* reason = std::get_if<std::string>(&made)) {
      report_.warn(At(where_, rule),
                   "the encoder rule " + QuotedUtf8(text) + " is left out: " + *reason);
      return;
    }
    head.ruleLines.push_back(RuleLineText(std::get<FormationRule>(made)));
  }

  const Origin& where_;
  ImportReport& report_;
};

}  // namespace

RimeHead ReadRimeHead(std::string_view yaml, const Origin& where, ImportReport& report) {
  // The reading of the tree is inside the try as well, since yaml-cpp may also throw while nodes
  // are looked at. Errors raised by the reader itself pass through unchanged.
  try {
    // Read in place: a head may run to the size of its file.
    ViewBuffer buffer(yaml);
    std::istream in(&buffer);
    const YAML::Node root = YAML::Load(in);
    return HeadReader(where, report).read(root);
  } catch (const YAML::Exception& e) {
    // yaml-cpp quotes the character it stumbled on as it is.
    const std::string reason = "the head is no YAML that rime reads: " + PrintableLine(e.msg);
    if (e.mark.line < 0) throw Error(reason);
    // The mark counts from 0 within the head, so adding the head's first line gives the line in
    // the file.
    throw LineError(where.line + static_cast<std::size_t>(e.mark.line), reason);
  }
}

}  // namespace mbgen
