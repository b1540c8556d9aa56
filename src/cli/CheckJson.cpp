/*
 * Turns the outcome of a check into one JSON document with a fixed set of keys. CheckDocument
 * builds it whole from a Description, and the helpers above it each turn one part into a value,
 * with null standing for what is absent. AddLineDiagnostics comes after it and replaces the null
 * it left under "textBlock". UTF-16 fields pass through Utf8FromUtf16 on the way in, since the
 * JSON library holds its strings as UTF-8.
 */
#include "cli/CheckJson.h"

#include "base/Utf16.h"
#include "cli/Diagnostics.h"
#include "source/FailedCheckText.h"

namespace mbgen::cli {
namespace {

using Json = nlohmann::ordered_json;

// These words are output that scripts may compare, so changing one changes the format. With no
// default case, a compiler that warns about switches can point out a kind added without a word
// here.
const char* CheckName(CheckFailure kind) {
  switch (kind) {
    case CheckFailure::KeySetTooLong:
      return "key-set-too-long";
    case CheckFailure::KeySetEmpty:
      return "key-set-empty";
    case CheckFailure::KeySetBadCharacter:
      return "key-set-bad-character";
    case CheckFailure::MaxCodesTooLarge:
      return "max-codes-too-large";
    case CheckFailure::TooManyRuleLines:
      return "too-many-rule-lines";
    case CheckFailure::RuleCountMismatch:
      return "rule-count-mismatch";
    case CheckFailure::RuleLengthNotValid:
      return "rule-length-not-valid";
    case CheckFailure::RuleTooShort:
      return "rule-too-short";
    case CheckFailure::RuleDigitNotValid:
      return "rule-digit-not-valid";
    case CheckFailure::RuleTooManyElements:
      return "rule-too-many-elements";
    case CheckFailure::RuleElementLetter:
      return "rule-element-letter";
    case CheckFailure::RuleElementDigit:
      return "rule-element-digit";
    case CheckFailure::NameTooLong:
      return "name-too-long";
    case CheckFailure::WildcardEmpty:
      return "wildcard-empty";
  }
  return "unknown";
}

// Every field is there for every check, null where it names nothing.
Json FailedCheckDocument(const FailedCheck& check) {
  Json j;
  j["check"] = CheckName(check.kind);
  j["message"] = DescribeFailedCheck(check);
  // Rule lines count from 0 inside, negative for none, and from 1 in the document: 0 is printed as
  // 1. The element is copied as it stands, with 0 for none.
  j["ruleLine"] = check.ruleLine >= 0 ? Json(check.ruleLine + 1) : Json(nullptr);
  j["element"] = check.element > 0 ? Json(check.element) : Json(nullptr);
  j["character"] = check.character != 0
                       ? Json(Utf8FromUtf16(std::u16string_view(&check.character, 1)))
                       : Json(nullptr);
  return j;
}

// A value written as a whole number, as a number; null when it is none (the message says
// what is wrong with it).
Json Number(std::u16string_view text) {
  // Nine digits reach 999999999 at most, so the 32-bit sum below cannot overflow. The limit is on
  // length, not value: "0000000012" gives null, while "012" gives 12.
  if (text.empty() || text.size() > 9) return nullptr;
  std::uint32_t value = 0;
  for (char16_t unit : text) {
    if (unit < u'0' || unit > u'9') return nullptr;
    value = value * 10 + static_cast<std::uint32_t>(unit - u'0');
  }
  return value;
}

Json MaxElement(MaxElementChoice choice) {
  switch (choice) {
    case MaxElementChoice::Single:
      return 1;
    case MaxElementChoice::Multiple:
      return 2;
    case MaxElementChoice::None:
      break;
  }
  return nullptr;
}

// The object keeps the order of insertion, so the order of these assignments is the order printed.
// "numRules" is the number written in the source and may differ from the length of "ruleLines".
Json DescriptionDocument(const Description& d) {
  Json j;
  j["name"] = Utf8FromUtf16(d.name);
  j["maxCodes"] = Number(d.maxCodesText);
  j["keys"] = Utf8FromUtf16(d.keySetText);
  j["wildcard"] = Utf8FromUtf16(d.wildcardText);
  j["maxElement"] = MaxElement(d.maxElement);
  j["numRules"] = Number(d.ruleCountCaption);
  // Made an array at once: a default Json is null and would be printed so when there are no lines.
  Json rules = Json::array();
  for (const std::u16string& line : d.ruleLines) rules.push_back(Utf8FromUtf16(line));
  j["ruleLines"] = std::move(rules);
  j["textStart"] = d.settings.TextStart;
  j["textLineFound"] = d.textLineFound;
  j["sourceUnits"] = d.sourceUnits;
  j["layout"] = d.settings.SmallSource ? "small" : "large";
  j["output"] = d.outputPath;
  return j;
}

}  // namespace

// IoError leaves the switch to share the final return, so a value outside the enum also reads as
// "unreadable".
const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Convertible:
      return "convertible";
    case Verdict::FormatError:
      return "format-error";
    case Verdict::SomeError:
      return "some-error";
    case Verdict::InvalidNumber:
      return "invalid-number";
    case Verdict::IoError:
      break;
  }
  return "unreadable";
}

Json CheckDocument(const Description& d, const std::string& argument) {
  Json j;
  j["source"] = d.sourcePath;
  j["description"] = d.descriptionRead ? DescriptionDocument(d) : Json(nullptr);
  j["verdict"] = VerdictName(d.verdict);
  j["convertible"] = d.convertible();
  j["message"] = RejectionMessage(d);
  Json failed = Json::array();
  for (const FailedCheck& check : d.failedChecks) failed.push_back(FailedCheckDocument(check));
  j["failedChecks"] = std::move(failed);
  // What explains the verdict, or warns of what a convertible source does not do.
  Json notes = Json::array();
  for (const SourceNote& note : d.notes) {
    // A braced list of pairs that each begin with a string becomes an object. Both branches are
    // wrapped in Json because null and a number have no common type.
    notes.push_back(Json{{"line", note.line == 0 ? Json(nullptr) : Json(note.line)},
                         {"message", NoteText(note, argument)}});
  }
  j["notes"] = std::move(notes);
  j["textBlock"] = nullptr;  // with --lines, for a convertible source: what its lines hold
  return j;
}

void AddLineDiagnostics(Json& document, const std::vector<LineDiagnostic>& diagnostics) {
  Json list = Json::array();
  std::size_t errors = 0;
  for (const LineDiagnostic& diagnostic : diagnostics) {
    const bool error = diagnostic.severity == LineDiagnostic::Severity::Error;
    errors += error ? 1 : 0;
    list.push_back(Json{{"line", diagnostic.line},
                        {"severity", error ? "error" : "warning"},
                        {"message", WithFix(diagnostic.message, diagnostic.fix)}});
  }
  // Assigning to the existing key keeps its place in the document. Warnings are whatever is not an
  // error: 5 diagnostics with 2 errors give 3. A null "error" tells this result from that of a
  // source that could not be read, where the counts are null instead.
  document["textBlock"] = Json{{"warnings", diagnostics.size() - errors},
                               {"errors", errors},
                               {"diagnostics", std::move(list)},
                               {"error", nullptr}};
}

}  // namespace mbgen::cli
