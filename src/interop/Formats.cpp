/*
 * Joins the rime, ibus-table and libime readers and writers behind one constant table of function
 * pointers, so that a caller picks a row and works through it. An import takes its row by the
 * user's name for the format or by asking the rows how surely they know the file, then calls that
 * row's reader. An export may first ask the row whether it refuses the output, where the row has
 * such a check, and then calls its writer. The adapters here choose between the forms of one
 * framework (schema or dictionary, database or text) and put the name of a second file before its
 * error message. The table is never changed, and what a call finds out goes into the report and
 * the list of read paths handed to it.
 */
#include "interop/Formats.h"

#include <filesystem>
#include <utility>
#include <variant>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/BinaryInput.h"
#include "interop/ibus/IbusDatabase.h"
#include "interop/ibus/IbusExport.h"
#include "interop/ibus/IbusText.h"
#include "interop/libime/FcitxConf.h"
#include "interop/libime/LibimeDictionary.h"
#include "interop/libime/LibimeExport.h"
#include "interop/rime/RimeDictionary.h"
#include "interop/rime/RimeExport.h"
#include "interop/rime/RimeSchema.h"
#include "interop/rime/RimeSchemaExport.h"

namespace mbgen {
namespace {

// The head of a text table: as far as its heading words are looked for.
std::string_view TextHead(std::string_view head) {
  // A shorter head is returned whole, since substr cuts its count to what is there. The bound
  // keeps the word searches from running through a large file.
  return head.substr(0, 65536);
}

// --- rime: NAME.dict.yaml

Recognition RecogniseRime(std::string_view, std::string_view path) {
  // The bytes are not looked at, so a file of another kind named .yaml is also claimed here; only
  // a ByBytes answer from another row outranks it.
  return path.ends_with(".dict.yaml") || path.ends_with(".yaml") ? Recognition::ByName
                                                                 : Recognition::None;
}

ForeignTable ReadRime(const std::string& path, std::string&& bytes,
                      const ForeignReadOptions& options, ImportReport& report,
                      std::vector<std::string>& read) {
  // A schema and a dictionary both end in .yaml, so the path decides which reader gets the bytes.
  // Either reader fills the list of read files itself.
  if (IsRimeSchemaPath(path))
    return ReadRimeSchemaTable(path, std::move(bytes), report, &read, options.rime);
  return ReadRimeDictionary(path, std::move(bytes), report, &read, options.rime);
}

// rime finds a dictionary by its name as NAME.dict.yaml: the name is the output file's,
// or to standard output the table's.
std::variant<std::string, ExportFault> RimeNameFor(const TableContent& content,
                                                   const std::string& output) {
  // Without an output file the table's own name has to serve, and it may hold characters a rime
  // name cannot. This fault carries the form of a path, because giving an output file gets round
  // the table's name; the one at the end carries none, as an output was already given.
  if (output.empty()) {
    std::string name = Utf8FromUtf16(content.name);
    if (std::string why = RimeNameFault(name); !why.empty()) {
      return ExportFault{"the table's name " + Quoted(content.name) +
                             " cannot name a rime dictionary (" + why + ")",
                         "DIR/NAME.dict.yaml"};
    }
    return name;
  }
  auto named = RimeNameOfFile(std::filesystem::path(output).filename().string());
  // The first alternative is the name, the second the reason there is none. RimeNameFor keeps the
  // same order, and its callers test the index before they take either.
  if (named.index() == 0) return std::move(std::get<0>(named));
  return ExportFault{std::move(std::get<1>(named)), ""};
}

// Asks RimeNameFor just as WriteRime does, so the check and the writing cannot disagree about a
// name.
std::optional<ExportFault> RefuseRimeOutput(const TableContent& content,
                                            const std::string& output) {
  auto name = RimeNameFor(content, output);
  if (name.index() == 1) return std::move(std::get<1>(name));
  return std::nullopt;
}

ExportedText WriteRime(const TableContent& content, const ExportOptions& options,
                       const std::string& output, ImportReport& report) {
  auto name = RimeNameFor(content, output);
  // The name is checked again, so a caller that did not ask RefuseRimeOutput gets an Error and no
  // dictionary under a bad name.
  if (name.index() == 1) throw Error(std::get<1>(name).text);
  // An original schema gives the schema its settings, and the dictionary none.
  YAML::Node originalSchema;
  // A copy, since the caller's options are const and the path of a schema must be cleared before
  // ExportRime sees them. An original that is no schema stays in the copy and goes to ExportRime.
  ExportOptions dictionaryOptions = options;
  if (IsRimeSchemaPath(options.settingsFrom)) {
    try {
      // Read before the dictionary is made, so an original that cannot be read ends the export
      // early. The node stays null when no schema was given.
      originalSchema = OriginalRimeSchema(options.settingsFrom);
    } catch (const Error& e) {
      throw Error("the original " + PrintableLine(options.settingsFrom) + ": " + e.what());
    }
    dictionaryOptions.settingsFrom.clear();
  }
  ExportedText exported = ExportRime(content, dictionaryOptions, report, std::get<0>(name));
  if (options.rimeSchema) {
    const std::string& id = std::get<0>(name);
    // The file name and the schema's id both come from the name the dictionary was exported under:
    // for "abc" the file beside it is abc.schema.yaml.
    exported.beside.push_back(
        {id + ".schema.yaml", RimeSchemaText(content, id, options.input, originalSchema)});
  }
  return exported;
}

// --- ibus: an ibus-table database NAME.db, or the source text it is made from

Recognition RecogniseIbus(std::string_view head, std::string_view) {
  // An SQLite file begins with a fixed header of 16 bytes, so no more is needed to tell the
  // database from the text. The file's name plays no part.
  if (KindOfHead(head.substr(0, 16)) == FileKind::SqliteDatabase) return Recognition::ByBytes;
  const std::string_view text = TextHead(head);
  if (text.find("BEGIN_TABLE") != std::string_view::npos ||
      text.find("BEGIN_DEFINITION") != std::string_view::npos) {
    return Recognition::ByText;
  }
  return Recognition::None;
}

ForeignTable ReadIbus(const std::string& path, std::string&& bytes,
                      const ForeignReadOptions& options, ImportReport& report,
                      std::vector<std::string>& read) {
  // Judged by the bytes again, so a database without the .db ending is still read as one. This has
  // to come before the bytes are moved into a reader.
  const bool database =
      KindOfHead(std::string_view(bytes).substr(0, 16)) == FileKind::SqliteDatabase;
  // The table's path goes in ahead of the user database, as the list must begin with the file that
  // was asked for.
  read.push_back(path);
  std::vector<IbusUserRow> user;
  if (!options.userDatabase.empty()) {
    // Both files can fail with similar messages, so an error from this one is given the user
    // database's path.
    try {
      user = ReadIbusUserDatabase(options.userDatabase, report);
    } catch (const Error& e) {
      throw Error("the user database " + PrintableLine(options.userDatabase) + ": " + e.what());
    }
    read.push_back(options.userDatabase);
  }
  if (database) return ReadIbusDatabase(path, std::move(bytes), report, user);
  return ReadIbusText(path, std::move(bytes), report, user);
}

// An output NAME.db is the database itself; any other, the text ibus-table-createdb reads.
ExportedText WriteIbus(const TableContent& content, const ExportOptions& options,
                       const std::string& output, ImportReport& report) {
  // The ending is matched exactly, and an empty output does not have it, so standard output gets
  // the source text.
  if (output.ends_with(".db")) return ExportIbusDatabase(content, options, report);
  return ExportIbus(content, options, report);
}

// --- libime: a fcitx5 table: its .conf, its binary NAME.main.dict, or its text

Recognition RecogniseLibime(std::string_view head, std::string_view) {
  // The binary table is tried first, as ByBytes is the stronger answer; the words of a text or a
  // .conf give only ByText.
  if (KindOfHead(head.substr(0, 16)) == FileKind::LibimeTable) return Recognition::ByBytes;
  const std::string_view text = TextHead(head);
  return text.find("KeyCode=") != std::string_view::npos ||
                 text.find("[Data]") != std::string_view::npos || LooksLikeFcitxConf(text)
             ? Recognition::ByText
             : Recognition::None;
}

ForeignTable ReadLibime(const std::string& path, std::string&& bytes,
                        const ForeignReadOptions& options, ImportReport& report,
                        std::vector<std::string>& read) {
  FcitxReadOptions fcitx;
  // An empty name leaves the policy unset in the options. An unknown name ends the import before
  // ReadFcitxTable is called.
  if (!options.orderPolicy.empty()) {
    fcitx.orderPolicy = OrderPolicyNamed(options.orderPolicy);
    if (!fcitx.orderPolicy) throw Error("the order policy " + options.orderPolicy + " is unknown");
  }
  return ReadFcitxTable(path, std::move(bytes), fcitx, report, read);
}

// A file name ending in .dict is libime's binary form; any other gets its text.
bool NamesBinaryDictionary(const std::string& output) {
  return output.ends_with(".dict");
}

ExportedText WriteLibime(const TableContent& content, const ExportOptions& options,
                         const std::string& output, ImportReport& report) {
  return ExportLibime(content, options, report, NamesBinaryDictionary(output));
}

// The order of the rows counts twice: lists show it, and RecogniseFormat gives a tie to the
// earlier row. The values follow the order of Format's fields. A null in place of refuseOutput
// means the format has no such check, so a caller must test the pointer before calling it; the
// same goes for the two install fields.
constexpr Format kFormats[] = {
    {"rime", "rime", "rime", "NAME.dict.yaml",
     "A rime dictionary that uses the preset vocabulary (use_preset_vocabulary: true) takes\n"
     "its weights from essay.txt beside it (or --vocabulary FILE): a weight N% is N per\n"
     "cent of the word's weight there, a missing weight is that weight; and it gets the\n"
     "vocabulary's phrases whose characters it codes, as rime adds them.\n",
     "a NAME.dict.yaml with sort: original, the columns text, code (and stem, the\n"
     "phrase-building codes), the encoder rules of the rule lines. Its name: is NAME, as\n"
     "rime finds it (-o must end in .dict.yaml); to standard output, the table's name.\n"
     "--schema writes NAME.schema.yaml beside it, named as the table, with a table\n"
     "translator of the dictionary: rime_deployer --build makes it usable at once.\n"
     "--settings-from ORIGINAL.dict.yaml keeps the original's head: every setting but\n"
     "name, sort, columns and import_tables (the lines are the table's own), and its\n"
     "encoder beside the rule lines (its rules too where the table has none).\n",
     // --install chooses between fcitx5-rime's folder and ibus-rime's (export's face).
     kVocabularyOptions | kSchemaExport | kExportSettings, nullptr, nullptr, RecogniseRime,
     ReadRime, RefuseRimeOutput, WriteRime},
    {"ibus", "ibus-table", "ibus-table", "an ibus-table NAME.db or its source text", "",
     "with -o NAME.db (or --install) the database ibus-table loads, as\n"
     "ibus-table-createdb makes it; otherwise the source text it compiles\n"
     "(ibus-table-createdb -n NAME.db -s OUT). Frequencies fall in the table's order, so\n"
     "each code lists its words as the table does. --settings-from ORIGINAL (a .db or its\n"
     "text) writes the original's engine settings, but those the table changed.\n",
     // ibus-table's main.py lists the .db files of its data home's byo-tables (its
     // tables/ holds only the caches of the tables it loaded).
     kUserDatabase | kExportSettings, "ibus-table/byo-tables", ".db", RecogniseIbus, ReadIbus,
     nullptr, WriteIbus},
    {"libime", "fcitx5 (libime)", "libime",
     "a fcitx5 table's NAME.conf, its NAME.main.dict or its text",
     "A fcitx5 table's .conf (fcitx5/inputmethod/NAME.conf) names its dictionary, read where\n"
     "fcitx5 finds it, its name and its OrderPolicy: under Freq the words of a code longer\n"
     "than NoSortInputLength come in the order of libime's language model, as fcitx5 shows\n"
     "them before the user has typed (--order-policy No|Fast|Freq instead of the .conf's).\n",
     "-o NAME.main.dict writes libime's binary table through libime itself;\n"
     "any other output the text that libime_tabledict compiles. KeyCode= and Length= cover\n"
     "every code and rule; what libime would not keep (a noncharacter, a word twice at one\n"
     "code, phrase-building codes of a table without rules) is named and not counted.\n",
     // fcitx5 lists the tables of its data home's fcitx5/inputmethod/*.conf; each names
     // its dictionary, which a user's own tables keep in fcitx5/table/.
     kOrderPolicy | kExportSettings, "fcitx5/table", ".main.dict", RecogniseLibime, ReadLibime,
     nullptr, WriteLibime},
};

}  // namespace

std::span<const Format> Formats() {
  return kFormats;
}

const Format* FindFormat(std::string_view name) {
  for (const Format& format : kFormats) {
    // Compares the characters, not the pointers, and exactly: "Rime" does not find "rime".
    if (name == format.name) return &format;
  }
  return nullptr;
}

const Format* RecogniseFormat(std::string_view head, std::string_view path) {
  const Format* best = nullptr;
  Recognition surest = Recognition::None;
  for (const Format& format : kFormats) {
    const Recognition recognition = format.recognise(head, path);
    // Only a strictly surer answer replaces the best, so equals stay with the earlier row and None
    // never makes a match. A file x.yaml holding BEGIN_TABLE is rime's, ByName against ByText;
    // were it an SQLite database, ibus would win with ByBytes.
    if (recognition > surest) {
      best = &format;
      surest = recognition;
    }
  }
  return best;
}

std::string ListOfFormats(std::string (*item)(const Format& format), unsigned taking) {
  std::vector<const Format*> rows;
  for (const Format& format : kFormats) {
    // A row must have all the bits asked for, not just one. With no bits asked for, 0 == 0 lets
    // each row in. kUserDatabase | kOrderPolicy together fit no row, and the list is then empty.
    if ((format.options & taking) == taking) rows.push_back(&format);
  }
  std::string list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The rows are gathered first because the last separator depends on how many there are: three
    // give "a, b or c", two "a or b", one no separator.
    if (i > 0) list += i + 1 == rows.size() ? " or " : ", ";
    list += item(*rows[i]);
  }
  return list;
}

}  // namespace mbgen
