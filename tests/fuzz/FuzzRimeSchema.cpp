// Fuzz target: a rime schema with the YAML files it includes and patches from, its
// dictionary and the tables that imports, several files from one input. The input is split
// at lines "#file NAME": the text before the first is the schema, each part after one is
// the file NAME (NAME.yaml for the schema's references, NAME.dict.yaml for dictionaries).
// Whatever they hold and whatever the speller's algebra says, the import ends in a source
// that every promise of an import holds for, every word of it one the dictionary gives, or
// in an Error whose message holds no raw control character; the work stays bounded.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "FuzzInterop.h"
#include "base/Printable.h"
#include "interop/rime/RimeAlgebra.h"
#include "interop/rime/RimeDictionary.h"
#include "interop/rime/RimeSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string top;
  const std::map<std::string, std::string> files =
      SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size), top);
  std::size_t loads = 0;
  auto find = [&](const std::string& name) -> const std::string& {
    ++loads;
    const auto found = files.find(name);
    if (found == files.end()) throw mbgen::Error("no file " + mbgen::QuotedUtf8(name));
    return found->second;
  };
  const mbgen::RimeYamlLoader yaml = [&](const std::string& name) { return find(name); };
  const mbgen::RimeTableLoader tables = [&](const std::string& name) {
    return mbgen::RimeFile{name + ".dict.yaml", find(name + ".dict")};
  };
  mbgen::ImportReport report;
  mbgen::ForeignTable table;
  std::set<std::string> words;
  try {
    const mbgen::RimeSchema schema = mbgen::ParseRimeSchema(top, yaml, report);
    FUZZ_CHECK(!schema.dictionary.empty());
    // Each file is read once, however often it is named.
    FUZZ_CHECK(loads <= mbgen::kRimeSchemaMostFiles + 1);
    mbgen::RimeImportOptions apart;
    apart.joinSyllables = false;
    mbgen::ForeignTable read = mbgen::ParseRimeDictionary(find(schema.dictionary + ".dict"),
                                                          "top.dict.yaml", tables, report, apart);
    for (const mbgen::ForeignEntry& e : read.entries) words.emplace(read.word(e));
    table = mbgen::SpellRimeTable(schema, std::move(read), "top.schema.yaml", report);
  } catch (const mbgen::FileError& e) {
    FUZZ_CHECK(Printable(e.reason()));
    return 0;
  } catch (const mbgen::Error& e) {
    FUZZ_CHECK(Printable(e.what()));
    return 0;
  }
  for (const mbgen::ImportNote& note : report.notes()) {
    FUZZ_CHECK(Printable(note.text));
  }
  for (const mbgen::ForeignEntry& e : table.entries) {
    FUZZ_CHECK(words.contains(std::string(table.word(e))));
    FUZZ_CHECK(!table.code(e).empty());
  }
  CheckImport(table, report);
  return 0;
}
