#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mbgen {

// What the first bytes of a file say it is.
enum class FileKind {
  Text,              // nothing in them says it is no text
  Source,            // FF FE: UTF-16LE with its byte-order mark, as a source is
  Utf16BigEndian,    // FE FF: UTF-16BE with its byte-order mark
  Utf16WithoutMark,  // ASCII in UTF-16LE without a byte-order mark
  SqliteDatabase,    // as ibus-table keeps its tables
  LibimeTable,       // a fcitx5 table in libime's binary form
  LibimeUserTable,   // a fcitx5 user table in libime's binary form
  Fcitx4Table,       // a fcitx 4 table (NAME.mb)
  CodeTable,         // a code table of ours
  ZstdData,
  GzipData,
  Bzip2Data,
  Binary,  // bytes that no text holds (NUL, most control bytes)
};

// The kind of a file from its first bytes (64 KiB tell as much as they can).
FileKind KindOfHead(std::string_view head);

// A file that was to be text but plainly is not: its kind, what it looks like, and the
// command of another tool that makes a text of it. For a kind our own commands take
// (SqliteDatabase: an import of ibus-table's; LibimeTable: of fcitx5's; CodeTable: the
// source it is compiled from),
// makeText is empty and the face words the remedy.
struct BinaryInput {
  FileKind kind = FileKind::Binary;
  std::string looksLike;  // "a fcitx5 table in libime's binary form"
  std::string makeText;   // "'zstd -d FILE' uncompresses it"
};

// Tells, from the first bytes of a file, whether it is plainly no UTF-8 text: an SQLite
// database, a binary table of libime or of fcitx 4, a code table of ours, a compressed or
// UTF-16 file, or bytes that no text holds (NUL, most control bytes). `file` names it in
// the command ("FILE" when empty). None when the bytes may be text.
std::optional<BinaryInput> RecogniseBinaryInput(std::string_view head, const std::string& file);

// The name a remedy gives the file: `file`, or "FILE" when it is empty.
std::string FileInRemedy(const std::string& file);

}  // namespace mbgen
