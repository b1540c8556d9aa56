#pragma once

#include <string>

namespace mbgen {

// How a rime dictionary is imported: the choices a user makes, filled once by the face
// and handed down unchanged to the collector.
struct RimeImportOptions {
  // The preset vocabulary's file; empty: NAME.txt (essay.txt by default) in the
  // dictionary's folder.
  std::string vocabularyFile;
  bool vocabularyPhrases = true;  // false: its weights are used, its phrases not added
  bool joinSyllables = false;     // codes "shi jie" become "shijie"; otherwise kept with the blank

  friend bool operator==(const RimeImportOptions&, const RimeImportOptions&) = default;
};

}  // namespace mbgen
