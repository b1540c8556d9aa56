#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeImportOptions.h"

namespace mbgen {

// What a rime schema (NAME.schema.yaml) says of the table a user types with it.
struct RimeSchema {
  std::string id;                    // schema/schema_id
  std::string name;                  // schema/name
  std::string dictionary;            // translator/dictionary: NAME.dict.yaml
  std::string alphabet;              // speller/alphabet; empty when it gives none
  std::vector<std::string> algebra;  // speller/algebra, its includes and patches applied
};

// The text of a YAML file a schema refers to by its name ("zhuyin" of
// "zhuyin:/pinyin_to_zhuyin"); throws Error when there is none.
using RimeYamlLoader = std::function<std::string(const std::string& name)>;

// Reads a schema, as rime's configuration compiler resolves one: __include (a node of this
// file or of another, NAME:/PATH), __patch (a list of such nodes or of maps of key paths
// to values), __append and __merge. Other files are read through `load`, at most
// kMostFiles of them and kMostDepth deep. Throws Error when the YAML cannot be read or the
// schema names no dictionary.
RimeSchema ParseRimeSchema(std::string_view yaml, const RimeYamlLoader& load, ImportReport& report);

// Whether a path names a schema rather than a dictionary.
bool IsRimeSchemaPath(std::string_view path);

// Imports what a user types with the schema at `path` (its bytes given): its translator's
// dictionary, NAME.dict.yaml of the same folder, read as ReadRimeDictionary reads it, its
// codes spelled by the speller's algebra (RimeAlgebra): each syllable becomes each of its
// spellings, the spellings of a code joined as they are typed; an entry whose syllable
// has no spelling is left out, one with several spellings gets a code for each (at most
// kRimeSpelledMostCodes an entry, of the first kRimeSpelledMostTried; a code longer than
// a source's is left out, counted, beside a shorter one of the same entry). Codes that different
// readings spell alike list their words as rime's lookup merges them. The table is named after the
// schema. `read` gets each file.
ForeignTable ReadRimeSchemaTable(const std::string& path, std::string&& bytes, ImportReport& report,
                                 std::vector<std::string>* read, const RimeImportOptions& options);

// The entries of a dictionary read with its syllables apart (RimeImportOptions's
// joinSyllables false) spelled by the schema's algebra, as ReadRimeSchemaTable spells
// them; `path` is the schema's, for messages.
ForeignTable SpellRimeTable(const RimeSchema& schema, ForeignTable&& table, const std::string& path,
                            ImportReport& report);

inline constexpr std::size_t kRimeSchemaMostFiles = 32;
inline constexpr std::size_t kRimeSchemaMostDepth = 16;
inline constexpr std::size_t kRimeSpelledMostCodes = 64;    // an entry
inline constexpr std::size_t kRimeSpelledMostTried = 4096;  // spellings of an entry tried

}  // namespace mbgen
