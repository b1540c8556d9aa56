#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "analysis/Charsets.h"
#include "analysis/Frequencies.h"

namespace mbgen::cli {

// "mbgen: FILE:LINE: error: reason", or "mbgen: FILE: error: reason" for an error of no line.
void ReportInputError(const std::string& path, const std::exception& error);

// "ibus-table": how the help of stats and diff names the tables of a format.
std::string TableOf(const Format& format);

// Reads an input of stats or diff; when it cannot be read or measured, says so on
// standard error ("mbgen: INPUT: error: ..."), sets status by what the error is
// (kIoFailure for a file that cannot be read, kRejected for one that is no table mbgen
// reads) and returns none. What reading another framework's table left out is counted in
// one line, unless `quiet`. `whole` and `jobs`: as LoadAnalysedTable's.
std::optional<AnalysedTable> ReadMeasuredInput(const std::string& path, bool sorted, bool quiet,
                                               int& status, bool whole = false,
                                               const Jobs& jobs = {});

// Every file that reading the tables read, each table's in turn (see AnalysedTable::read).
std::vector<std::string> FilesRead(const std::vector<const AnalysedTable*>& tables);

// Whether an output of stats or diff would replace or add to a file the run read: the
// file `output` (a path; "-": standard output), or with `toStandardOutput` standard output
// too, when it is a regular file. When it would, says so ("mbgen: OUTPUT: error: the
// output OUTPUT is the same file as the input X; nothing was written", "mbgen: <stdout>:
// error: standard output is the same file as ...") and returns true; asked before
// anything is written.
bool OutputWouldReplaceARead(const std::string& output, bool toStandardOutput,
                             const std::vector<std::string>& read);

// The names of the sets built in, `between` each two: "gb2312, gbk, big5, cjk, cjk-a".
std::string BuiltinCharsetList(const std::string& between);

// The sets --charset names (a set built in, or a UTF-8 file of characters), the default
// sets when it names none. A bare word that names no set and no file is a usage error of
// `command`; when a file cannot be read or is rejected, says so as ReadMeasuredInput
// does. Sets status and returns none on failure.
std::optional<std::vector<Charset>> ReadCharsets(const std::string& command,
                                                 const std::vector<std::string>& names,
                                                 int& status);

// The frequencies of --freq (a list, its words counted as `counts` says) or --corpus (a
// text), at most one of them given; none when neither is. Returns false, having said why
// and set status, when the file cannot be read or is rejected.
bool ReadFrequencies(const std::string& freq, const std::string& corpus, FrequencyCounts counts,
                     std::optional<Frequencies>& frequencies, int& status);

}  // namespace mbgen::cli
