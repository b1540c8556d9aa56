/*
 * Builds a ForeignTable from the text of an ibus-table, one line at a time. TextReader remembers
 * which section is open and hands each line inside it to the reader for attributes, entries or
 * phrase-building codes. Entries go straight into the table, while attributes and exact
 * frequencies are collected beside it. FinishIbusTable uses them only after the last line, because
 * the definition section may follow the table and the ordering needs every entry. It takes all it
 * needs as arguments, so it also serves a table that was filled another way.
 */
#include "interop/ibus/IbusText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "base/Error.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/ibus/IbusRules.h"

namespace mbgen {
namespace {

enum class Section { None, Definition, Table, Gouci };

struct SectionName {
  std::string_view begin;
  std::string_view end;
  Section section;
};

// Both table sections map to Section::Table, so their entries join one list. A section is still
// closed only by the end marker of its own row, which open_ points to.
constexpr SectionName kSections[] = {
    {"BEGIN_DEFINITION", "END_DEFINITION", Section::Definition},
    {"BEGIN_TABLE", "END_TABLE", Section::Table},
    {"BEGIN_TABLE_EXTRA", "END_TABLE_EXTRA", Section::Table},
    {"BEGIN_GOUCI", "END_GOUCI", Section::Gouci},
};

// The cast matters: std::tolower is undefined for negative values, and bytes above 0x7F are
// negative where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Refuses an empty field, a sign or a blank. The longest number let through, eighteen nines, is
// below the int64 limit of about 9.22e18; nineteen digits could exceed it.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One reader serves one text: read moves frequencies_ out at its end and nothing resets the
// section state. The path, the report and the user rows are held by reference and must outlive it.
class TextReader {
 public:
  TextReader(const std::string& path, ImportReport& report, const std::vector<IbusUserRow>& user)
      : path_(path), report_(report), user_(user) {}

  // `owned`, where given, holds `text`: it is freed once the lines are read.
  ForeignTable read(std::string_view text, std::string* owned) {
    ForeignTable table;
    table.reserveForLines(text);
    ForEachLine(WithoutByteOrderMark(text), 1, [&](std::string_view line, std::size_t number) {
      readLine(line, {path_, number}, table);
      return true;
    });
    // Swapping with a temporary gives the buffer back now, where clear() may keep its capacity.
    // `text` dangles from here on, so nothing below may look at it; open_ points into kSections
    // and the attributes own their strings.
    if (owned != nullptr) std::string().swap(*owned);  // the entries hold what they need
    if (section_ != Section::None) {
      report_.warn({path_, sectionLine_}, "the section " + std::string(open_->begin) + " has no " +
                                              std::string(open_->end) +
                                              "; it runs to the end of the text");
    }
    // The opening marker sets sawTable_, so a table section without entries is accepted.
    if (!sawTable_) throw Error("the text has no BEGIN_TABLE section: it holds no entry");
    if (!sawDefinition_) {
      report_.warn({path_, 0}, "the text has no BEGIN_DEFINITION section: no name, no rules");
    }
    FinishIbusTable(attributes_, path_, std::move(frequencies_), user_, table, report_);
    return table;
  }

 private:
  void readLine(std::string_view line, const Origin& at, ForeignTable& table) {
    // The comment test looks at the untrimmed line, so an indented ### is no comment. Fewer signs
    // are data: "#<TAB>x<TAB>1" is an entry with the code "#".
    if (line.starts_with("###") || TrimBlanks(line).empty()) return;
    const std::string_view bare = TrimBlanks(line);
    // Only the matching end marker closes a section. END_TABLE_EXTRA inside BEGIN_TABLE falls
    // through to readEntry, which leaves it out for having no tabs. open_ keeps its old value
    // after closing, so it may be read only while section_ is not None.
    if (section_ != Section::None && bare == open_->end) {
      section_ = Section::None;
      return;
    }
    for (const SectionName& s : kSections) {
      if (bare == s.begin) {
        if (section_ != Section::None) {
          report_.warn(at, "the section " + std::string(open_->begin) + " has no " +
                               std::string(open_->end) + " before " + std::string(s.begin));
        }
        section_ = s.section;
        open_ = &s;
        sectionLine_ = at.line;
        if (s.section == Section::Table) sawTable_ = true;
        if (s.section == Section::Definition) sawDefinition_ = true;
        return;
      }
    }
    if (section_ == Section::None) return;  // the header lines, text between sections
    // Tested after the markers and only inside a section, so odd bytes in the header lines are not
    // reported as a loss. The readers get the whole line, not the trimmed one, because blanks in a
    // code or phrase count.
    if (!IsValidUtf8(line)) {
      report_.leaveOut(Loss::BadLine, at, "the line is no UTF-8 text");
      return;
    }
    switch (section_) {
      case Section::Definition:
        readAttribute(line, at);
        break;
      case Section::Table:
        readEntry(line, at, table);
        break;
      case Section::Gouci:
        readGouci(line, at, table);
        break;
      case Section::None:
        break;
    }
  }

  void readAttribute(std::string_view line, const Origin& at) {
    // ATTRIBUTE = value, or ATTRIBUTE == value when the value holds an equals sign.
    std::size_t equals = line.find("==");
    std::size_t width = 2;
    if (equals == std::string_view::npos) {
      equals = line.find('=');
      width = 1;
    }
    if (equals == std::string_view::npos) {
      report_.warn(at, "the definition line is no ATTRIBUTE = value; it is not read");
      return;
    }
    // Only the attribute's name is lowered; the value keeps its case. Attributes not listed below
    // are passed over silently, and a repeated one overwrites the earlier value.
    const std::string attribute = Lower(TrimBlanks(line.substr(0, equals)));
    const std::string value(TrimBlanks(line.substr(equals + width)));
    if (attribute == "name") attributes_.name = value;
    if (attribute == "name.zh_cn") attributes_.nameZhCn = value;
    if (attribute == "rules") {
      attributes_.rules = value;
      attributes_.rulesOrigin = at;
    }
    if (attribute == "valid_input_chars") {
      attributes_.validInputChars = value;
      attributes_.validInputCharsOrigin = at;
    }
    if (attribute == "user_can_define_phrase") attributes_.userCanDefinePhrase = value;
    if (attribute == "dynamic_adjust") attributes_.dynamicAdjust = value;
  }

  void readEntry(std::string_view line, const Origin& at, ForeignTable& table) {
    const std::size_t tab1 = line.find('\t');
    // A missing first tab makes the second missing too, so the one test below covers both.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
      report_.leaveOut(Loss::BadLine, at, "the line is no code<TAB>phrase<TAB>frequency");
      return;
    }
    const std::string_view code = line.substr(0, tab1);
    std::string_view phrase = line.substr(tab1 + 1, tab2 - tab1 - 1);
    // A field after the frequency is ignored. In "ab<TAB>X<TAB>100<TAB>z" the tabs stand at 2, 4
    // and 8, so the frequency is the 8 - 4 - 1 = 3 characters from 5 on.
    const std::size_t tab3 = line.find('\t', tab2 + 1);
    const std::string_view freq = line.substr(
        tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1);
    if (code.empty() || phrase.empty() || !AllDigits(freq)) {
      report_.leaveOut(Loss::BadLine, at, "the line is no code<TAB>phrase<TAB>frequency");
      return;
    }
    // This has to follow the test for empty fields: a phrase left blank is a bad line, whereas
    // NOSYMBOL is a valid entry stored with an empty phrase.
    if (phrase == "NOSYMBOL") phrase = {};
    // At most 18 digits: within an int64.
    std::int64_t value = 0;
    // The result needs no check, since AllDigits has already ruled out every way this can fail.
    std::from_chars(freq.data(), freq.data() + freq.size(), value);
    const IbusFrequency frequency = IbusFrequency::OfInteger(value);
    table.add(phrase, code, frequency.nearest,
              table.place(table.sourceOf(at.file), static_cast<std::int64_t>(at.line)));
    // The index is that of the entry just added, so this must come after table.add. The table gets
    // only the nearest value; the full frequency is kept here for the ordering.
    frequencies_.add(table.entries.size() - 1, frequency, {});
  }

  void readGouci(std::string_view line, const Origin& at, ForeignTable& table) {
    const std::size_t tab = line.find('\t');
    // Without a tab both fields come out empty, and the test below rejects the line. Later tabs
    // stay in the code.
    const std::string_view character =
        TrimBlanks(line.substr(0, tab == std::string_view::npos ? 0 : tab));
    const std::string_view code =
        tab == std::string_view::npos ? std::string_view{} : TrimBlanks(line.substr(tab + 1));
    if (character.empty() || code.empty()) {
      report_.leaveOut(Loss::BadLine, at, "the line is no character<TAB>phrase-building code");
      return;
    }
    table.stems.push_back({std::string(character), std::string(code), at});
  }

  const std::string& path_;
  ImportReport& report_;
  Section section_ = Section::None;
  const SectionName* open_ = nullptr;
  // The line of the opening marker, so that the warning about a missing end points there.
  std::size_t sectionLine_ = 0;
  bool sawTable_ = false;
  bool sawDefinition_ = false;
  const std::vector<IbusUserRow>& user_;
  IbusAttributes attributes_;
  IbusRowFrequencies frequencies_;
};

// The file's name without its folder and its extension.
std::string BareFileName(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  // "/t/ab.c.txt" becomes "ab.c", and a name whose only dot comes first is left whole.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot != 0)
    name.resize(dot);
  return name;
}

}  // namespace

void FinishIbusTable(const IbusAttributes& attributes, const std::string& path,
                     IbusRowFrequencies frequencies, const std::vector<IbusUserRow>& user,
                     ForeignTable& table, ImportReport& report) {
  table.name = attributes.name.empty() ? attributes.nameZhCn : attributes.name;
  table.ruleLines = RuleLinesFromIbusRules(attributes.rules, attributes.rulesOrigin, report);
  table.declaredKeys = attributes.validInputChars;
  table.declaredKeysOrigin = attributes.validInputCharsOrigin;
  table.implicitStem = ImplicitStem::LongestCode;
  // Either attribute is enough. One that is missing is an empty string and counts as no.
  const bool readsUser =
      Lower(attributes.userCanDefinePhrase) == "true" || Lower(attributes.dynamicAdjust) == "true";
  if (!user.empty() && !readsUser) {
    report.warn({user.front().origin.file, 0},
                "the table neither lets the user define phrases nor adjusts to use "
                "(user_can_define_phrase, dynamic_adjust): ibus-table does not read its user "
                "database, and neither does the import");
  }
  // A named vector of the same type as `user` lets the choice below yield a reference, so no rows
  // are copied.
  static const std::vector<IbusUserRow> none;
  OrderAsIbusCandidates(table, std::move(frequencies), readsUser ? user : none,
                        IbusTiesByBig5(BareFileName(path)));
}

ForeignTable ParseIbusText(std::string_view text, const std::string& path, ImportReport& report,
                           const std::vector<IbusUserRow>& user) {
  // The caller keeps the text, so there is nothing to free.
  return TextReader(path, report, user).read(text, nullptr);
}

ForeignTable ReadIbusText(const std::string& path, std::string&& bytes, ImportReport& report,
                          const std::vector<IbusUserRow>& user) {
  std::string owned = std::move(bytes);
  // The view and the pointer must name the same string, since read empties the one while it drops
  // the other.
  return TextReader(path, report, user).read(owned, &owned);
}

}  // namespace mbgen
