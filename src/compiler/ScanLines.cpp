/*
 * Formats a finished line run as a single line of text, turning its enum values into words through
 * lookup tables.
 */
#include "compiler/ScanLines.h"

#include <ostream>

#include "base/Printable.h"

namespace mbgen {

// Covers each field that LineRun's operator== compares, so a field added there belongs here too.
void PrintTo(const LineRun& run, std::ostream* out) {
  // Indexed by the value of LineRun::End, so the order must match the enumerators: Problem is 3.
  static const char* const ends[] = {"EndOfData", "Terminated", "Abandoned", "Problem"};
  // Likewise in the order of LineProblem::Kind; a run without a problem prints "none".
  static const char* const kinds[] = {"none", "key error", "too long", "no room"};
  *out << "{end " << ends[static_cast<int>(run.end)] << ", stopped at unit " << run.position << ", "
       << run.lines << " lines, " << run.entries << " entries of " << run.entryBytes << " bytes, "
       << run.droppedLines << " dropped, " << run.cutLines << " cut, last line "
       << (run.lastEnded ? "ended" : "unended") << ", problem "
       << kinds[static_cast<int>(run.problem.kind)] << " at line index " << run.problem.lineIndex
       << " (unit " << run.problem.lineStart << ") '" << Printable(run.problem.message, 80) << "' ("
       << run.problem.reason << ")}";
}

}  // namespace mbgen
