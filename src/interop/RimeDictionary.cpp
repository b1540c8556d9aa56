/*
 * Reads a dictionary and the tables it imports into one ForeignTable, depth first. A file is split
 * at its "..." line, its head is read for the columns and imports, its body is read with those
 * columns, and then each import goes through the same steps by way of the loader. The set of names
 * already taken is shared by the whole recursion, so a table reached by two ways is read once.
 * Name, order and rule lines come from the outermost head alone.
 */
#include "interop/RimeDictionary.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/Error.h"
#include "base/SourceUnits.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/RimeBody.h"
#include "interop/RimeHead.h"

namespace mbgen {
namespace {

// Rime's tables import a handful of others; a chain longer than this is a loop in
// disguise or a hostile file.
constexpr std::size_t kMaxImportDepth = 16;

// Both views point into the text that was split, which must outlive them.
struct Split {
  std::string_view head;
  std::string_view body;
  std::size_t bodyLine = 0;  // line number of the first body line
};

// The head ends at the line "..." (YAML's end of document).
Split SplitDictionary(std::string_view text) {
  std::size_t at = 0;
  std::size_t line = 1;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string_view current = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    if (TrimBlanks(current) == "..." && current.starts_with("...")) {
      Split split;
      split.head = text.substr(0, at);
      split.body = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      split.bodyLine = line + 1;
      return split;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
    ++line;
  }
  throw Error("no line '...' ends the YAML head: this is no rime dictionary");
}

class DictionaryReader {
 public:
  DictionaryReader(const RimeTableLoader& load, ImportReport& report)
      : load_(load), report_(report) {}

  ForeignTable read(std::string_view bytes, const std::string& path) {
    ForeignTable table;
    std::string self = std::filesystem::path(path).filename().string();
    if (self.ends_with(".dict.yaml")) self.resize(self.size() - 10);
    // The dictionary's own name goes in first, so a table that imports it back is skipped:
    // "a.dict.yaml" loses its 10 last characters and is entered as "a".
    imported_.insert(self);
    const RimeHead head = readOne(bytes, path, table, 0);
    table.name = head.name;
    table.orderByWeight = head.sortByWeight;
    table.ruleLines = head.ruleLines;
    return table;
  }

 private:
  RimeHead readOne(std::string_view bytes, const std::string& path, ForeignTable& table,
                   std::size_t depth) {
    const std::string_view text = WithoutByteOrderMark(bytes);
    const Split split = SplitDictionary(text);
    if (!IsValidUtf8(split.head)) throw Error("the head of " + path + " is no UTF-8 text");
    RimeHead head;
    try {
      head = ReadRimeHead(split.head, {path, 1}, report_);
    } catch (const LineError& e) {
      // The main dictionary's error keeps its type and line; an imported table's is rewritten to
      // carry its path, since the line alone would not tell which file is meant.
      if (depth == 0) throw;
      throw Error(path + ":" + std::to_string(e.line()) + ": " + e.reason());
    }
    // Own rows come before those of the imports: if A imports B and C, and B imports D, the order
    // is A, B, D, C.
    ReadRimeBody(split.body, head.columns, {path, split.bodyLine}, table, report_);
    for (const std::string& name : head.importTables) {
      if (!IsPlainTableName(name)) {
        throw Error(path + ": import_tables names '" + name +
                    "', which is no dictionary of the same folder");
      }
      // Tested before the depth, so a loop back to a known table ends here quietly and only a
      // chain of new names can reach the limit. The main dictionary has depth 0, which allows 16
      // tables in one chain.
      if (!imported_.insert(name).second) continue;  // each table once
      if (depth + 1 >= kMaxImportDepth) {
        throw Error(path + ": import_tables go more than " + std::to_string(kMaxImportDepth) +
                    " tables deep");
      }
      // `file` has to live through the call below, which works on views into its bytes.
      const RimeFile file = load_(name);
      readOne(file.bytes, file.path, table, depth + 1);
    }
    return head;
  }

  const RimeTableLoader& load_;
  ImportReport& report_;
  std::set<std::string> imported_;
};

}  // namespace

// The name becomes part of a path, so a slash or a leading dot could lead out of the folder, and a
// NUL would end the path early in a system call.
bool IsPlainTableName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

ForeignTable ParseRimeDictionary(std::string_view bytes, const std::string& path,
                                 const RimeTableLoader& load, ImportReport& report) {
  return DictionaryReader(load, report).read(bytes, path);
}

ForeignTable ReadRimeDictionary(const std::string& path, std::string_view bytes,
                                ImportReport& report, std::vector<std::string>* read) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  auto remember = [read](const std::string& file) {
    if (read != nullptr) read->push_back(file);
  };
  const RimeTableLoader load = [&](const std::string& name) {
    RimeFile file;
    file.path = (folder / (name + ".dict.yaml")).string();
    try {
      file.bytes = ReadFileBytes(file.path);
    } catch (const Error& e) {
      throw Error("the table '" + name + "' of import_tables: " + file.path + ": " + e.what());
    }
    // Reached only when the file could be read; the main path, in contrast, is noted before
    // anything is parsed and stays in the list if parsing throws.
    remember(file.path);
    return file;
  };
  remember(path);
  return ParseRimeDictionary(bytes, path, load, report);
}

}  // namespace mbgen
