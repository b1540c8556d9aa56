#pragma once

namespace mbgen {

// The character lists of data/charsets, built into the program (cmake/EmbedCharacterList):
// each is its file's characters in the file's order, one a line, each line ended by a line
// feed, the header (the lines that begin with #) left out.
extern const char kTongguiList[];  // data/charsets/tonggui.txt
extern const char kGuoziList[];    // data/charsets/guozi.txt

}  // namespace mbgen
