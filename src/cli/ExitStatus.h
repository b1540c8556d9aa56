#pragma once

#include <initializer_list>
#include <string>

namespace mbgen::cli {

// One status for one kind of outcome, the same in every command; each command's help
// says what each of its statuses means there.
enum ExitStatus : int {
  kOk = 0,
  // An input is not what the command takes, and nothing is done with it: a source that is
  // rejected or has a line no table can hold, a code-table file that is not sound or holds
  // what no source gives, text that does not decode, a file of another kind than asked.
  kRejected = 1,
  // Done, but not all is well: a key error ends the table early (it holds the entries
  // before it), the text block has errors (check --lines), a code or character found
  // nothing (lookup), a phrase could not be coded (encode); inside diff, the tables differ.
  kPartly = 2,
  // A file cannot be opened, read or written, standard output included.
  kIoFailure = 3,
  // The command line cannot be run as given: an unknown option, a missing or empty value,
  // an output that is one of the inputs, a source or table for a terminal.
  kUsage = 64,
  kInterrupted = 130,
};

// The width of a command's help.
constexpr std::size_t kHelpWidth = 88;

// The words joined by blanks, a new line begun before the one that would pass the width.
std::string Wrapped(const std::string& text, std::size_t width = kHelpWidth);

// What a status means in one command, for its help.
struct StatusMeaning {
  ExitStatus status;
  const char* meaning;
};

// The last paragraph of a command's help: "Exit status: 0 ...; 1 ...; 3 ...; 64 usage."
// with its lines wrapped. Every command can fail to write standard output (3) and be
// given a command line it cannot run (64): when `meanings` leave them out, they are added
// with their usual words.
std::string ExitStatusFooter(std::initializer_list<StatusMeaning> meanings);

// The table of statuses as mbgen --help gives it, for every command at once.
std::string ExitStatusTable();

}  // namespace mbgen::cli
