/*
 * Guesses the format of a file from its leading bytes and words a description, with a command
 * where one is known, for whatever is not plain text. RecogniseBinaryInput gets the kind from
 * KindOfHead and maps it to its message. KindOfHead tries exact signatures first, then the
 * structure of a fcitx 4 table, then the byte-order marks, and weighs NUL and control bytes only
 * when nothing else matched. Nothing is kept between calls.
 */
#include "interop/BinaryInput.h"

#include <cstdint>

namespace mbgen {
namespace {

// The first byte ends up highest, so a magic number reads in file order: 28 B5 2F FD gives
// 0x28B52FFD. The caller makes sure that four bytes stand at `at`.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A fcitx 4 table (NAME.mb) begins with the length of its key string, or 0 and a version
// byte before it, then the keys (printable ASCII) and a NUL.
bool LooksLikeFcitx4Table(std::string_view b) {
  // The longer header ends at byte 9, so sixteen bytes keep both length reads inside the view.
  if (b.size() < 16) return false;
  std::size_t at = 0;
  std::uint32_t keys = LittleEndian32(b, 0);
  at = 4;
  if (keys == 0) {
    if (static_cast<unsigned char>(b[4]) == 0 || static_cast<unsigned char>(b[4]) > 9) return false;
    keys = LittleEndian32(b, 5);
    at = 9;
  }
  // The cap of 100 is tested before the sum, so a huge length cannot overflow it. With 26 keys and
  // no version byte, 4 + 26 + 1 = 31 bytes are needed, the last for the NUL.
  if (keys == 0 || keys > 100 || b.size() < at + keys + 1) return false;
  for (std::size_t i = 0; i < keys; ++i) {
    const unsigned char c = static_cast<unsigned char>(b[at + i]);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return b[at + keys] == '\0';
}

// Text holds no NUL and few control bytes; tabs and line ends are text.
FileKind KindOfBytes(std::string_view head) {
  std::size_t nuls = 0, controls = 0;
  for (char c : head) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0) ++nuls;
    // A NUL counts here as well as in nuls. Bytes from 0x80 on count in neither, so UTF-8 letters
    // do not weigh against a text.
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') || u == 0x7F) ++controls;
  }
  if (nuls > 0 && nuls * 4 >= head.size()) {
    bool oddNuls = true;  // ASCII in UTF-16LE: every second byte NUL
    for (std::size_t i = 1; i < head.size() && i < 64; i += 2) oddNuls = oddNuls && head[i] == '\0';
    if (oddNuls) return FileKind::Utf16WithoutMark;
  }
  // A stray NUL is a bad line of a text; many are no text.
  if (nuls * 100 >= head.size() || controls * 20 > head.size()) return FileKind::Binary;
  return FileKind::Text;
}

}  // namespace

FileKind KindOfHead(std::string_view head) {
  if (head.starts_with(std::string_view("SQLite format 3\0", 16))) return FileKind::SqliteDatabase;
  if (head.size() >= 4) {
    const std::uint32_t magic = BigEndian32(head, 0);
    if (magic == 0x000FCABE || magic == 0x6B0FCABE) return FileKind::LibimeTable;
    if (magic == 0x356FCABE) return FileKind::LibimeUserTable;
    if (magic == 0x28B52FFD) return FileKind::ZstdData;
  }
  if (head.starts_with("\x1F\x8B")) return FileKind::GzipData;
  // The digit is required so that a text beginning with "BZhang" is not taken for bzip2.
  if (head.starts_with("BZh") && head.size() > 3 && head[3] >= '1' && head[3] <= '9') {
    return FileKind::Bzip2Data;
  }
  // "95.0" in UTF-16LE; octal escapes of three digits keep the digit that follows out of the
  // escape. This stands before KindOfBytes, which could take so many NULs for unmarked UTF-16.
  if (head.starts_with(std::string_view("9\0005\000.\0000\0", 8))) return FileKind::CodeTable;
  if (LooksLikeFcitx4Table(head)) return FileKind::Fcitx4Table;
  if (head.starts_with("\xFF\xFE")) return FileKind::Source;
  if (head.starts_with("\xFE\xFF")) return FileKind::Utf16BigEndian;
  return KindOfBytes(head);
}

std::string FileInRemedy(const std::string& file) {
  return file.empty() ? "FILE" : file;
}

std::optional<BinaryInput> RecogniseBinaryInput(std::string_view head, const std::string& file) {
  const std::string name = FileInRemedy(file);
  const FileKind kind = KindOfHead(head);
  switch (kind) {
    case FileKind::Text:
      return std::nullopt;
    case FileKind::SqliteDatabase:
      return BinaryInput{kind, "an SQLite database (ibus-table keeps its tables so)", ""};
    case FileKind::LibimeTable:
      return BinaryInput{kind, "a fcitx5 table in libime's binary form", ""};
    case FileKind::LibimeUserTable:
      return BinaryInput{kind, "a fcitx5 user table in libime's binary form",
                         "'libime_tabledict -d -u " + name + " TEXT' writes its text"};
    case FileKind::ZstdData:
      return BinaryInput{kind, "zstd-compressed data", "'zstd -d " + name + "' uncompresses it"};
    case FileKind::GzipData:
      return BinaryInput{kind, "gzip-compressed data", "'gunzip " + name + "' uncompresses it"};
    case FileKind::Bzip2Data:
      return BinaryInput{kind, "bzip2-compressed data", "'bunzip2 " + name + "' uncompresses it"};
    case FileKind::CodeTable:
      return BinaryInput{kind, "a code table of mbgen (.mb)", ""};
    case FileKind::Fcitx4Table:
      return BinaryInput{kind, "a fcitx 4 table (.mb)",
                         "'libime_migrate_fcitx4_table -o NAME.main.dict " + name +
                             "' makes a fcitx5 table of it"};
    // One command serves both byte orders, since iconv reads the order from the mark; without a
    // mark the order has to be named, as below.
    case FileKind::Source:
    case FileKind::Utf16BigEndian:
      return BinaryInput{kind, "UTF-16 text",
                         "'iconv -f UTF-16 -t UTF-8 " + name + "' makes UTF-8 of it"};
    case FileKind::Utf16WithoutMark:
      return BinaryInput{kind, "UTF-16 text without a byte-order mark",
                         "'iconv -f UTF-16LE -t UTF-8 " + name + "' makes UTF-8 of it"};
    case FileKind::Binary:
      return BinaryInput{kind, "binary data", "give the table as its framework keeps it"};
  }
  return std::nullopt;
}

}  // namespace mbgen
