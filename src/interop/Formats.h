#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ExportedText.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeImportOptions.h"
#include "table/TableContent.h"

namespace mbgen {

// The formats of the other frameworks, one row each: what a user calls it, how a file of
// it is recognised, how it is read into a ForeignTable and how a table is written in it.
// Every face reaches a framework through this table; a framework of its own is a folder
// of interop/ and a row here.

// How surely a file is of a format, from weakest to strongest.
enum class Recognition {
  None,
  ByText,   // words its text holds near its start ("BEGIN_TABLE")
  ByName,   // the name of its file ("NAME.dict.yaml")
  ByBytes,  // the first bytes of a binary form of its own (an SQLite database)
};

// The options of an import that a format takes, as bits.
enum FormatOption : unsigned {
  kNoFormatOptions = 0,
  kVocabularyOptions = 1,  // the preset vocabulary: its file, its phrases, joined syllables
  kUserDatabase = 2,       // the user database beside the table
  kOrderPolicy = 4,        // fcitx5's order policy, instead of the table's .conf's
  kExportSettings = 8,     // export --settings-from: the engine settings of the original
  kSchemaExport = 16,      // export --schema: a file that makes the table usable beside it
};

// What an import asks of a reader, besides the file.
struct ForeignReadOptions {
  RimeImportOptions rime;    // kVocabularyOptions
  std::string userDatabase;  // kUserDatabase; empty: none
  std::string orderPolicy;   // kOrderPolicy: No, Fast or Freq; empty: the table's own
};

// Why a table cannot be written to an output as the format names its files.
struct ExportFault {
  std::string text;  // "the table's name "x/y" cannot name a rime dictionary (...)"
  // When naming an output file mends it, the form of its path ("DIR/NAME.dict.yaml").
  std::string outputToName;
};

struct Format {
  const char* name;         // "rime", "ibus", "libime": as a user names the format
  const char* framework;    // "fcitx5 (libime)": the framework whose tables these are
  const char* tableOf;      // "libime", in "a rime, ibus-table or libime table"
  const char* reads;        // what an import reads: "NAME.dict.yaml"
  const char* importNotes;  // lines of an import's help about this format, or ""
  const char* exportNotes;  // lines of an export's help, after "NAME: "
  unsigned options;         // FormatOption bits
  // export --install: where the framework looks for a user's own tables, under the
  // user's data folder (XDG_DATA_HOME, else ~/.local/share), and the ending of such a
  // file; nullptr where it takes no installed table.
  const char* installFolder;
  const char* installEnding;
  // How surely a file of this head and path is of the format.
  Recognition (*recognise)(std::string_view head, std::string_view path);
  // Reads the file at `path` whose bytes are given; the reader frees them when it no
  // longer needs them. `read` gets the path of every file read, `path` first. Throws
  // Error with a message a user can read.
  ForeignTable (*read)(const std::string& path, std::string&& bytes,
                       const ForeignReadOptions& options, ImportReport& report,
                       std::vector<std::string>& read);
  // Why the content cannot go to `output` (a path; empty: standard output), or none.
  std::optional<ExportFault> (*refuseOutput)(const TableContent& content,
                                             const std::string& output);
  // The content in the format, for `output` (as refuseOutput took it); a binary form
  // (an ibus .db) comes as the bytes of ExportedText's text.
  ExportedText (*write)(const TableContent& content, const ExportOptions& options,
                        const std::string& output, ImportReport& report);
};

// Every format, in the order help lists them.
std::span<const Format> Formats();

// The format a user names; none for an unknown name.
const Format* FindFormat(std::string_view name);

// The format a file most surely is of, by its first bytes and its path; of equals, the
// first row. None when no format knows it.
const Format* RecogniseFormat(std::string_view head, std::string_view path);

// The formats as a sentence lists them: "rime, ibus or libime", each row worded by
// `item`; only those that take all of the FormatOption bits `taking`.
std::string ListOfFormats(std::string (*item)(const Format& format),
                          unsigned taking = kNoFormatOptions);

}  // namespace mbgen
