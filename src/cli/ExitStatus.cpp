/*
 * Lays out the exit statuses for the help texts, as the closing paragraph of one command's help
 * and as the table for the whole program. Both rest on Wrapped, which breaks lines at blanks and
 * at no other character; the footer uses that to hold words together with a glue character until
 * the wrapping is done.
 */
#include "cli/ExitStatus.h"

#include <algorithm>
#include <vector>

namespace mbgen::cli {

std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t lineStart = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The length counts the line so far, one blank and the new word. At width 10, "abcdef" takes
    // "xyz" (6 + 1 + 3 = 10), but "wxyz" makes 11 and starts a new line. A word longer than the
    // width gets a line of its own, with no empty line before it.
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > width) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    // After the last word this lies past the end of the text, which ends the loop.
    at = end + 1;
  }
  return out;
}

namespace {

constexpr char kGlue = '\x1F';  // a blank that does not end a line

}  // namespace

std::string ExitStatusFooter(std::initializer_list<StatusMeaning> meanings) {
  std::vector<StatusMeaning> all(meanings);
  auto has = [&all](ExitStatus status) {
    return std::any_of(all.begin(), all.end(),
                       [status](const StatusMeaning& m) { return m.status == status; });
  };
  if (!has(kIoFailure)) all.push_back({kIoFailure, "a file cannot be read or written"});
  if (!has(kUsage)) all.push_back({kUsage, "usage"});
  // The added statuses stand at the end until this sort: 0, 1, 2, 64 and an added 3 come out as 0,
  // 1, 2, 3, 64. Meanings that share a status keep the caller's order.
  std::stable_sort(all.begin(), all.end(), [](const StatusMeaning& a, const StatusMeaning& b) {
    return a.status < b.status;
  });
  std::string text = "Exit status:";
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A status is never the last word of a line: it stays with the first word of its meaning.
    text += " " + std::to_string(all[i].status) + kGlue + all[i].meaning;
    text += i + 1 < all.size() ? ";" : ".";
  }
  std::string wrapped = Wrapped(text);
  // One character replaces one character, so the line lengths stay as they were wrapped.
  std::replace(wrapped.begin(), wrapped.end(), kGlue, ' ');
  return wrapped + "\n";
}

std::string ExitStatusTable() {
  constexpr StatusMeaning kKinds[] = {
      {kOk, "done"},
      {kRejected,
       "an input is refused, and nothing is done with it: a source rejected, a table "
       "not sound, text that does not decode, a file of another kind"},
      {kPartly,
       "done, but not all is well: a key error ends the table early, check --lines finds "
       "errors, lookup finds nothing for a code, encode cannot code a phrase"},
      {kIoFailure, "a file or standard output cannot be opened, read or written"},
      {kUsage, "usage: the command line cannot be run as given"},
      {kInterrupted, "interrupted (Ctrl-C)"},
  };
  std::string text =
      "Exit status, one kind of outcome in every command (but diff, which answers as diff(1)\n"
      "does: 0 the same, 1 different, 2 trouble):\n";
  for (const StatusMeaning& kind : kKinds) {
    std::string status = std::to_string(kind.status);
    // Two blanks and these five columns put the meaning in column 8; hence the width less 7, and
    // the seven blanks before its further lines.
    status.resize(5, ' ');
    // The meaning's lines hang below its first.
    std::string meaning = Wrapped(kind.meaning, kHelpWidth - 7);
    // The step of 8 passes the line end and the seven blanks just put in; without it the same line
    // end would be found again without end.
    for (std::size_t at = 0; (at = meaning.find('\n', at)) != std::string::npos; at += 8) {
      meaning.replace(at, 1, "\n       ");
    }
    text += "  " + status + meaning + "\n";
  }
  return text + "'mbgen help COMMAND' or 'mbgen COMMAND --help' gives what each means there.\n";
}

}  // namespace mbgen::cli
