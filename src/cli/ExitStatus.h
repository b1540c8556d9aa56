#pragma once

namespace mbgen::cli {

enum ExitStatus : int {
  kOk = 0,
  kSourceRejected = 1,  // 格式错误, MB has someError, an invalid number, unreadable
  kKeyError = 2,        // the file holds the entries before the key error
  kConversionFailed = 3,
  kUsage = 64,
  // The tools that read code-table files.
  kTableUnsound = 1,   // verify: the file breaks the layout; dump, lookup refuse it
  kNotFound = 1,       // lookup: a code or character found nothing
  kNotDumpable = 1,    // dump: the file holds what no source gives
  kLineErrors = 2,     // check --lines: the text block has errors
  kUnreadable = 3,     // a file cannot be read, or the output cannot be written
  kInvalidInput = 1,   // import: invalid UTF-8, or UTF-16 of an odd length
  kOutputIsInput = 1,  // a writing command was given one of its inputs as the output
  kInterrupted = 130,
};

// What the statuses of a compile mean, as the help of mbgen and of compile ends.
inline constexpr char kCompileExitStatusHelp[] =
    "Exit status: 0 done; 1 source rejected or unreadable; 2 key error (the file holds the\n"
    "entries before it); 3 conversion failed (nothing written); 64 usage; 130 interrupted.";

}  // namespace mbgen::cli
