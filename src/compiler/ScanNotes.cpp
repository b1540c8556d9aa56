/*
 * Turns the tallies of a finished scan into notes for the user, in a fixed order: dropped and cut
 * lines share one note, then come the unended last line, the mixed formation codes and the empty
 * table. Each condition is tested on its own, so one scan can give several notes or none.
 */
#include "compiler/ScanNotes.h"

#include "base/Counted.h"
#include "base/Printable.h"

namespace mbgen {
namespace {

std::string Lines(std::size_t n) {
  return Counted(n, "line", "lines");
}

}  // namespace

std::vector<SourceNote> ScanNotes(const ScanResult& scan, std::uint32_t entryCount) {
  std::vector<SourceNote> notes;
  if (scan.droppedLines != 0 || scan.cutLines != 0) {
    std::string text;
    if (scan.droppedLines != 0) {
      text = Lines(scan.droppedLines) + " dropped (no word, no code, or a space before the code)";
    }
    if (scan.cutLines != 0) {
      if (!text.empty()) text += " and ";
      text += Lines(scan.cutLines) + " filed with a word or code cut at 15 units";
    }
    notes.push_back({0, text, SourceFix::ListLines});
  }
  if (scan.unendedLine != 0) {
    std::string text = "the last line does not end with CR LF";
    if (scan.unreadLastUnit) {
      // The one-unit view points into the optional held by scan, so it is valid only while scan
      // lives.
      text += ": its last unit, " + Quoted(std::u16string_view(&*scan.unreadLastUnit, 1)) +
              ", is never read";
    }
    notes.push_back({scan.unendedLine, text});
  }
  if (scan.mixedFormationCodes.first) {
    const std::size_t n = scan.mixedFormationCodes.count;
    std::string text = MixedFormationCodeText(*scan.mixedFormationCodes.first);
    // A count of 3 names the first character and adds "2 more characters".
    if (n > 1) {
      text += "; the same holds for " + Counted(n - 1, "more character", "more characters");
    }
    notes.push_back({0, text, n > 1 ? SourceFix::ListLines : SourceFix::None});
  }
  if (entryCount == 0) notes.push_back({0, "the table holds no entries"});
  return notes;
}

}  // namespace mbgen
