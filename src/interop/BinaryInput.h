#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mbgen {

// A file that was to be text but plainly is not: what it looks like, and the command that
// makes a text of it.
struct BinaryInput {
  std::string looksLike;  // "a fcitx5 table in libime's binary form"
  std::string makeText;   // "libime_tabledict -d FILE FILE.txt writes its text"
};

// Tells, from the first bytes of a file, whether it is plainly no UTF-8 text: an SQLite
// database, a binary table of libime or of fcitx 4, a code table of ours, a compressed or
// UTF-16 file, or bytes that no text holds (NUL, most control bytes). `file` names it in
// the command. None when the bytes may be text.
std::optional<BinaryInput> RecogniseBinaryInput(std::string_view head, const std::string& file);

// The message for it: "the file is no text: it looks like X; Y".
std::string BinaryInputMessage(const BinaryInput& input);

}  // namespace mbgen
