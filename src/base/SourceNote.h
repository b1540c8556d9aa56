#pragma once

#include <cstddef>
#include <string>

namespace mbgen {

// What a user can do about what a note says. The core names the fix; each face words it
// as its own action (the command line names the command that does it, the window the
// command to type in a terminal), after the text of the note.
enum class SourceFix {
  None,
  WriteAsSource,     // the file is other text (UTF-8, UTF-16BE): write a source from it
  WriteWithCrLf,     // its lines end with LF alone: write the source again with CR LF
  ListLines,         // lines were dropped or cut: list each of them and why
  DropControlWords,  // a word holds a control character: an import of a table drops such words
};

// Something the reader or the compiler noticed about a source, in words: why it was
// refused, or what a user would not expect of a source that is compiled. The faces show
// it after the message of the verdict, or as a warning.
struct SourceNote {
  std::size_t line = 0;  // line of the file, from 1; 0 when the note is about no one line
  std::string text;      // UTF-8, begins in lower case
  SourceFix fix = SourceFix::None;  // worded after the text by the face that shows it

  friend bool operator==(const SourceNote&, const SourceNote&) = default;
};

}  // namespace mbgen
