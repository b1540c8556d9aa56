#pragma once

#include <cstddef>
#include <string>

namespace mbgen {

// Something the reader or the compiler noticed about a source, in words: why it was
// refused, or what a user would not expect of a source that is compiled. The faces show
// it after the message of the verdict, or as a warning.
struct SourceNote {
  std::size_t line = 0;  // line of the file, from 1; 0 when the note is about no one line
  std::string text;      // UTF-8, begins in lower case

  friend bool operator==(const SourceNote&, const SourceNote&) = default;
};

}  // namespace mbgen
