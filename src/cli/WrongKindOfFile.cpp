/*
 * Guesses from the first bytes of a refused file what it is, and words the hint that names a
 * command for it. KindOf sorts the head into a Kind, trying known binary forms first, then UTF-8,
 * then the legacy encodings. ExplainWrongKindOfSource and NotATableHint each turn that Kind into
 * text, one for a refused source and the other for a refused table. Where the bytes tell nothing
 * useful, they leave the caller's own message as it is.
 */
#include "cli/WrongKindOfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Utf16.h"
#include "interop/BinaryInput.h"
#include "interop/text/DecodeWithIconv.h"
#include "interop/text/ImportText.h"

namespace mbgen::cli {
namespace {

// What the first bytes of a file say it is.
struct Kind {
  enum What { Unknown, Source, CodeTable, Binary, Text, LegacyText } what = Unknown;
  std::string looksLike;  // Binary: what; LegacyText: the encoding
  std::string makeText;   // Binary: the command that makes text of it, if one does
};

bool Utf8Head(std::string_view head, bool cutShort) {
  // A UTF-8 character has at most four bytes, so a cut leaves at most three behind. A head ending
  // in E4 B8 fails whole and with one byte dropped, and passes with two dropped.
  if (IsValidUtf8(head)) return true;
  // A character cut by the end of the head is no fault of the file.
  for (std::size_t cut = 1; cutShort && cut <= 3 && cut < head.size(); ++cut) {
    if (IsValidUtf8(head.substr(0, head.size() - cut))) return true;
  }
  return false;
}

Kind KindOf(const std::string& path) {
  const std::string head = HeadOfRegularFile(path);
  // An empty head stands for an empty file as well as one that is not regular or cannot be opened;
  // all stay Unknown.
  if (head.empty()) return {};
  // Must match the default of `most`: a head that fills all 65536 bytes is taken as cut, even if
  // the file ends right there.
  const bool cutShort = head.size() == std::size_t{1} << 16;
  const std::optional<BinaryInput> binary = RecogniseBinaryInput(head, path);
  // Nothing recognised counts as Text, which only means that the encoding tests below decide.
  switch (binary ? binary->kind : FileKind::Text) {
    case FileKind::Source:
      return {Kind::Source, "", ""};
    case FileKind::Utf16BigEndian:  // import takes it
    case FileKind::Utf16WithoutMark:
      return {Kind::Text, "", ""};
    case FileKind::CodeTable:
      return {Kind::CodeTable, "", ""};
    case FileKind::Binary:
      // The generic advice is for an import of another framework's table.
      return {Kind::Binary, binary->looksLike, ""};
    case FileKind::Text:
      break;
    default:
      return {Kind::Binary, binary->looksLike, RemedyOf(*binary, path)};
  }
  // UTF-8 goes first because its bytes often read as GBK or GB18030 as well. Plain ASCII therefore
  // ends here as Text.
  if (Utf8Head(head, cutShort)) return {Kind::Text, "", ""};
  const std::string encoding = LegacyEncodingOf(head, cutShort);
  if (!encoding.empty()) return {Kind::LegacyText, encoding, ""};
  return {Kind::Binary, "no text mbgen knows (UTF-8, UTF-16, GBK or GB18030)", ""};
}

std::string NoText(const Kind& kind) {
  return "no text at all: it looks like " + kind.looksLike +
         (kind.makeText.empty() ? "" : "; " + kind.makeText);
}

std::string ImportCommand(const Kind& kind, const std::string& path) {
  // `looksLike` is an encoding only for LegacyText, so only then does it become an option, as in
  // "--encoding GBK ".
  const std::string encoding =
      kind.what == Kind::LegacyText ? "--encoding " + kind.looksLike + " " : "";
  return "'mbgen import " + encoding + path + " -o SOURCE.txt'";
}

}  // namespace

std::string RemedyOf(const BinaryInput& input, const std::string& file) {
  switch (input.kind) {
    case FileKind::SqliteDatabase:
      return "import it with --from ibus";
    case FileKind::LibimeTable:
      return "import it with --from libime";
    case FileKind::CodeTable:
      return "'mbgen dump " + FileInRemedy(file) + "' writes its source";
    default:
      return input.makeText;
  }
}

std::string NoTextMessage(const BinaryInput& input, const std::string& file) {
  return "the file is no text: it looks like " + input.looksLike + "; " + RemedyOf(input, file);
}

std::string HeadOfRegularFile(const std::string& path, std::size_t most) {
  struct stat st {};
  // Checked before opening, since opening a pipe could wait and reading it would consume its data.
  // O_NONBLOCK keeps the open from waiting should the path have become a pipe in between.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "";
  std::string head(most, '\0');
  std::size_t have = 0;
  while (have < most) {
    const ssize_t got = ::read(fd, head.data() + have, most - have);
    // A read may bring less than asked, hence the loop. The end of the file and an error both stop
    // it, and what was read so far is kept.
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  head.resize(have);
  return head;
}

std::string LegacyEncodingOf(std::string_view bytes, bool cutShort) {
  // GB18030 extends GBK, so the narrower encoding has to be tried first to be named at all.
  for (const char* encoding : {"GBK", "GB18030"}) {
    try {
      DecodeWithIconv(bytes, encoding);
      return encoding;
    } catch (const ImportError& e) {
      // A GB18030 character has up to four bytes, so an error within the last four may be just the
      // cut. For 65536 bytes, that is an offset of 65532 or more.
      if (cutShort && e.offset() + 4 >= bytes.size()) return encoding;
    } catch (const Error&) {
      // An iconv without the encoding: not this one.
    }
  }
  return "";
}

void ExplainWrongKindOfSource(Description& d, const std::string& path) {
  if (d.verdict != Verdict::FormatError) return;
  const Kind kind = KindOf(path);
  std::string hint;
  switch (kind.what) {
    case Kind::CodeTable:
      hint = "it is a compiled code table, not a source: 'mbgen dump " + path +
             " -o SOURCE.txt' writes its source";
      break;
    case Kind::Binary:
      hint = "it is " + NoText(kind);
      break;
    case Kind::LegacyText:
      hint = "its bytes are no UTF-8 but read as " + kind.looksLike + ": " +
             ImportCommand(kind, path) + " writes it as a source";
      break;
    case Kind::Unknown:
    case Kind::Source:
    case Kind::Text:
      return;  // the note that proposes mbgen import stands
  }
  // Only notes that propose writing the file as a source are replaced; without one, the hint is
  // dropped. The new note carries no fix, so that import is not offered for it again.
  for (SourceNote& note : d.notes) {
    if (note.fix == SourceFix::WriteAsSource) note = SourceNote{0, hint, SourceFix::None};
  }
}

std::optional<std::string> NotATableHint(const std::string& path, bool sourceTaken) {
  const Kind kind = KindOf(path);
  switch (kind.what) {
    case Kind::Source:
      // A source is no wrong kind for a command that takes sources, so there is nothing to hint.
      if (sourceTaken) return std::nullopt;
      return "the file is a source, not a code table: 'mbgen compile " + path + "' makes its table";
    case Kind::Binary:
      return "the file is no code table, and " + NoText(kind);
    case Kind::Text:
    case Kind::LegacyText:
      return std::string("the file is a text, not a ") +
             (sourceTaken ? "source or code table: " : "code table: ") + ImportCommand(kind, path) +
             " writes it as a source" +
             (sourceTaken ? ", which this command takes"
                          : ", and 'mbgen compile SOURCE.txt' makes its table");
    // An unreadable file, or one that does look like a table, gets no hint.
    case Kind::Unknown:
    case Kind::CodeTable:
      break;
  }
  return std::nullopt;
}

}  // namespace mbgen::cli
