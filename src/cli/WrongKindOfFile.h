#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interop/BinaryInput.h"
#include "source/Description.h"

namespace mbgen::cli {

// What a file that a command refuses most likely is, from its first bytes, and the
// command that takes it: the hints that follow the refusal. A file is looked at again
// only when it is a regular file (a pipe can be read only once).

// What makes a text of a file that is plainly none, in words: the command of another
// tool, or ours ("import it with --from ibus"). `file` names it in the command.
std::string RemedyOf(const BinaryInput& input, const std::string& file);

// "the file is no text: it looks like X; REMEDY".
std::string NoTextMessage(const BinaryInput& input, const std::string& file);

// The first bytes of a regular file, at most `most`; empty for anything else.
std::string HeadOfRegularFile(const std::string& path, std::size_t most = std::size_t{1} << 16);

// GBK or GB18030, the first that bytes which are no UTF-8 read in whole; empty when
// neither does. `cutShort`: the bytes are the head of a longer file, whose last
// character may be cut.
std::string LegacyEncodingOf(std::string_view bytes, bool cutShort);

// For a source refused because it does not begin with FF FE: the note that says what the
// file is and what to do, where its bytes say more than that mbgen import takes it (a
// compiled table, no text at all, text in GBK). Replaces the note that proposes import.
void ExplainWrongKindOfSource(Description& d, const std::string& path);

// For a file refused as a code table (it is not sound): what it is instead, and the
// command that takes it; none when it looks like a table. `sourceTaken`: the command
// takes a source too (export, encode).
std::optional<std::string> NotATableHint(const std::string& path, bool sourceTaken);

}  // namespace mbgen::cli
