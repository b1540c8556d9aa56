/*
 * Rebuilds a source text from a loaded code table, then reads that text back with the source
 * readers and compares the result with the table. A description or an entry that does not come
 * back the same throws Error. Differences that still leave a usable source, such as another layout
 * or a formation code without an entry, become warnings. Writing comes first because the checks
 * read the finished text, and the last check needs the slots marked while the entries were
 * written.
 */
#include "table/DumpSource.h"

#include <variant>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "format/RuleLineFromRecord.h"
#include "source/Description.h"
#include "source/DescriptionBlock.h"
#include "source/EntryLines.h"
#include "source/ReadDescription.h"
#include "table/LookupCode.h"

namespace mbgen {
namespace {

namespace L = layout;

std::u16string Decimal(unsigned value) {
  return Utf16FromUtf8(std::to_string(value));
}

// A value as a line holds it: a CR at its end would pair with the CR of the line end, so
// a zero unit follows it, which changes nothing that is stored.
std::u16string LineValue(std::u16string_view value) {
  std::u16string text(value);
  if (!text.empty() && text.back() == kCR) text += u'\0';
  return text;
}

void AddLine(std::u16string& out, std::u16string_view line) {
  out += line;
  out += u"\r\n";
}

// Keeps references to the table and its head, so the table must outlive it and must have a head.
// One object serves one run, which moves the result out.
class Dumper {
 public:
  explicit Dumper(const CodeTableReader& table) : table_(table), head_(*table.head()) {}

  DumpedSource run() {
    writeDescription();
    // Taken between the two writes, this is the unit where the first entry line begins;
    // checkEntries uses it to pass over what comes before.
    const std::size_t entriesStart = result_.units.size();
    writeEntries();
    checkEntries(checkDescription(), entriesStart);
    checkFormationCodes();
    return std::move(result_);
  }

 private:
  void writeDescription() {
    std::vector<std::u16string> lines;
    lines.push_back(u"MaxCodes=" + Decimal(head_.MaxCodes));
    std::u16string keys;
    for (std::uint32_t i = 1; i <= head_.KeyCount; ++i)
      keys += static_cast<char16_t>(head_.Keys[i]);
    lines.push_back(u"UsedCodes=" + keys);
    lines.push_back(u"WildChar=" + LineValue(std::u16string(1, head_.WildChar)));
    lines.push_back(u"NumRules=" + Decimal(head_.RuleCount));
    for (std::uint32_t i = 1; i <= head_.RuleCount; ++i) {
      const auto line = RuleLineFromRecord(table_.ruleRecord(i));
      if (const auto* fault = std::get_if<RuleRecordFault>(&line)) {
        throw Error("rule record " + std::to_string(i) + " is no rule line: " + fault->reason);
      }
      lines.push_back(std::get<std::u16string>(line));
    }
    // Every description line must begin before unit 400; the name goes first unless that
    // would push a line past it.
    const std::u16string name = u"Name=" + LineValue(head_.name());
    // Counts the byte-order mark, the name and its CR LF; the loop adds the other lines. Taking
    // the last line off the total gives the unit where that line begins with the name in front. A
    // total of 420 with a last line of 30 units and CR LF puts it at 388, and the name goes first;
    // with a last line of 10 it would begin at 408, so the name goes last.
    std::size_t length = 1 + name.size() + 2;
    for (const std::u16string& line : lines) length += line.size() + 2;
    const bool nameFirst = length - (lines.back().size() + 2) < kDescriptionLimit;
    result_.units = std::u16string(1, kByteOrderMark);
    if (nameFirst) AddLine(result_.units, name);
    for (const std::u16string& line : lines) AddLine(result_.units, line);
    if (!nameFirst) AddLine(result_.units, name);
    AddLine(result_.units, u"[Text]");
  }

  void writeEntries() {
    table_.forEachEntry([this](const CodeTableEntry& entry) {
      std::u16string& out = result_.units;
      // Nothing separates word and code: the scanner splits them at the first code unit. A word
      // that holds such a unit is split too early, which checkEntries then reports.
      out += entry.word;
      out += entry.code;
      if (entry.word.size() == 1) {
        if (const auto stored = StoredFormationCode(table_, entry.word[0])) {
          // The blank is written even when the stored code is empty, since checkEntries expects
          // one after each single character that has a slot.
          out += u' ';
          out += LineValue(*stored);
          hasEntry_[L::CharSlot(entry.word[0])] = true;
        }
      }
      out += u"\r\n";
      return true;
    });
  }

  // The description reader must find in the source what the file holds. Returns where
  // the text block begins for it.
  std::size_t checkDescription() {
    const Description d = ReadDescriptionFromUnits(result_.units, "dump");
    auto fail = [](const std::string& what) {
      throw Error("the description cannot be written as a source: " + what);
    };
    // This comes before the comparisons because a failed check leaves default values in the
    // settings, and those could match the head by chance.
    if (!d.convertible()) fail(d.message);
    if (d.name != head_.name()) fail("the name " + Quoted(head_.name()) + " does not read back");
    if (d.settings.MaxCodes != head_.MaxCodes || d.settings.KeyCount != head_.KeyCount) {
      fail("the maximum code length or the keys do not read back");
    }
    for (std::uint32_t i = 1; i <= head_.KeyCount; ++i) {
      if (d.settings.KeyChars[i] != head_.Keys[i]) fail("the keys do not read back");
    }
    if (d.wildcardText.empty() || d.wildcardText[0] != head_.WildChar) {
      fail("the wildcard key does not read back");
    }
    // Equal counts also keep the loop in bounds: a convertible source has at most kMaxRuleCount
    // rules, the size of RuleTable. The table counts rules from 1, RuleTable from 0.
    if (d.settings.RuleCount != head_.RuleCount) fail("the rules do not read back");
    for (std::uint32_t i = 1; i <= head_.RuleCount; ++i) {
      const RuleRecord record = table_.ruleRecord(i);
      const RuleRecord& rebuilt = d.settings.RuleTable[i - 1];
      // The upper half of word 0 is the number of elements, each two words long: a count of 3
      // gives 1 + 6 = 7 words in use. These must match exactly; a difference in the words after
      // them is only worth a warning.
      const std::size_t used = 1 + 2 * (record[0] >> 16);
      if (!std::equal(record.begin(), record.begin() + used, rebuilt.begin())) {
        fail("rule " + std::to_string(i) + " does not read back");
      }
      if (!std::equal(record.begin() + used, record.end(), rebuilt.begin() + used)) {
        result_.warnings.push_back("rule record " + std::to_string(i) +
                                   " holds words after its elements that no rule line gives; "
                                   "compiled, the source leaves them 0");
      }
    }
    result_.smallLayout = d.settings.SmallSource;
    // The layout follows from the length of the source, not from anything written in it, so the
    // text cannot ask for the layout of the file. The entries still read back, hence a warning.
    if (result_.smallLayout != head_.smallLayout()) {
      result_.warnings.push_back(
          std::string("the source holds ") + std::to_string(result_.units.size()) +
          " units, so compiling it gives the " + (result_.smallLayout ? "small" : "large") +
          " layout; the file has the " + (head_.smallLayout() ? "small" : "large") +
          " one, and the two files differ there");
    }
    return static_cast<std::size_t>(d.settings.TextStart);
  }

  // The scanner must read every line back into the entry it came from. The text block
  // may begin with the "[Text]" line itself (when it begins at unit 400 or later), which
  // the scanner drops.
  void checkEntries(std::size_t textStart, std::size_t entriesStart) {
    std::vector<CodeTableEntry> entries;
    table_.forEachEntry([&entries](const CodeTableEntry& e) {
      entries.push_back(e);
      return true;
    });
    std::size_t n = 0;
    ReadEntryLines(result_.units, textStart, [&](const EntryLine& line) {
      // Returning true skips the line and goes on, so a "[Text]" line is not counted as an entry.
      if (line.begin < entriesStart) return true;
      if (n >= entries.size()) throw Error("the source holds more lines than the file entries");
      const CodeTableEntry& entry = entries[n++];
      // A second code belongs to a word of one unit that has a slot; slot 0 means the character
      // has none. A blank on any other line, or none on this one, counts as a mismatch.
      const bool withSecond = entry.word.size() == 1 && L::CharSlot(entry.word[0]) != 0;
      bool same = line.codeBegun && line.spaceSeen == withSecond && line.word == entry.word &&
                  line.code == entry.code && line.wordLength == entry.word.size() &&
                  line.codeLength == entry.code.size();
      if (same && withSecond) {
        // Compiled, the line stores the first MaxCodes units of its second code: the
        // stored code, then at most the zero unit that follows a final CR.
        const std::u16string stored = *StoredFormationCode(table_, entry.word[0]);
        const std::u16string_view second = line.secondCode;
        // A stored code of a, b, CR was written with a zero unit after it: the first three units
        // must equal it and the rest may hold zeros only. A second code that came back shorter
        // fails the first test.
        same = second.substr(0, stored.size()) == stored &&
               second.find_first_not_of(u'\0', stored.size()) == std::u16string_view::npos;
      }
      if (!same) {
        throw Error("the entry " + Quoted(entry.word) + " with the code " + Quoted(entry.code) +
                    " at byte " + std::to_string(entry.offset) +
                    " cannot be written as a source line");
      }
      return true;
    });
    // Surplus lines throw inside the callback; this catches the opposite case, where the scanner
    // gave fewer lines than there are entries.
    if (n != entries.size()) throw Error("the entries do not read back one per line");
  }

  void checkFormationCodes() {
    // With a maximum code length of 0 the records have no units, so no slot is looked at.
    for (std::uint32_t slot = 1; slot <= L::kSlotCount && head_.MaxCodes != 0; ++slot) {
      // The code of a marked slot already stands on the line of its entry. An unmarked slot has no
      // line to carry it, so any unit other than zero there is lost and reported.
      if (hasEntry_[slot]) continue;
      const std::u16string_view record = table_.formationRecord(slot);
      if (record.find_first_not_of(u'\0') != std::u16string_view::npos) {
        result_.warnings.push_back("slot " + std::to_string(slot) +
                                   " holds a word-formation code but the file has no entry of "
                                   "its character; the source cannot carry it");
      }
    }
  }

  const CodeTableReader& table_;
  const CodeTableHead& head_;
  DumpedSource result_;
  // One more than the number of slots, so that a slot number, counted from 1, is the index itself.
  std::vector<bool> hasEntry_ = std::vector<bool>(L::kSlotCount + 1, false);
};

}  // namespace

DumpedSource DumpSource(const CodeTableReader& table) {
  // This must come first, as the constructor of Dumper dereferences the head.
  if (!table.head()) throw Error("the file holds no header");
  return Dumper(table).run();
}

}  // namespace mbgen
