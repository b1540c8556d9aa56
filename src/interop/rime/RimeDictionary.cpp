#include "interop/rime/RimeDictionary.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <set>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/ParallelFor.h"
#include "base/Printable.h"
#include "base/SourceUnits.h"
#include "base/TextLines.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/rime/RimeBody.h"
#include "interop/rime/RimeEntryCollector.h"
#include "interop/rime/RimeHead.h"
#include "interop/rime/RimeVocabulary.h"

namespace mbgen {
namespace {

// Rime's tables import a handful of others; a chain longer than this is a loop in
// disguise or a hostile file.
constexpr std::size_t kMaxImportDepth = 16;

struct Split {
  std::string_view head;
  std::string_view body;
  std::size_t bodyLine = 0;  // line number of the first body line
};

// The head ends at the line "..." (YAML's end of document).
Split SplitDictionary(std::string_view text) {
  TextLines lines(text);
  std::string_view current;
  while (lines.next(current)) {
    if (TrimBlanks(current) == "..." && current.starts_with("...")) {
      Split split;
      split.head = text.substr(0, static_cast<std::size_t>(current.data() - text.data()));
      split.body = lines.rest();
      split.bodyLine = lines.number() + 1;
      return split;
    }
  }
  throw Error("no line '...' ends the YAML head: this is no rime dictionary");
}

// Whether a body is UTF-8 text, its parts of a megabyte checked at once: each part ends
// after an LF, which is a character of its own in valid text and ends any sequence it
// stands in (which is then invalid) in a part as in the whole.
bool IsValidUtf8AtOnce(std::string_view text) {
  const std::vector<std::string_view> parts = rime_body::Parts(text, std::size_t{1} << 20);
  std::atomic<bool> valid{true};
  ParallelFor(UsableCores(), parts.size(), [&](std::size_t k) {
    if (valid.load(std::memory_order_relaxed) && !IsValidUtf8(parts[k])) valid = false;
  });
  return valid;
}

class DictionaryReader {
 public:
  DictionaryReader(const RimeTableLoader& load, ImportReport& report,
                   const RimeImportOptions& options, const RimeReadHooks& hooks)
      : load_(load), report_(report), options_(options), hooks_(hooks) {}

  ForeignTable read(std::string_view bytes, const std::string& path) {
    ForeignTable table;
    std::string self = std::filesystem::path(path).filename().string();
    if (self.ends_with(".dict.yaml")) self.resize(self.size() - 10);
    imported_.insert(self);
    const RimeHead head = readOne(bytes, path, 0);
    table.name = head.name;
    table.ruleLines = head.ruleLines;
    RimeVocabulary vocabulary;
    RimeCollectInputs collect;
    collect.someRowUncoded = someRowUncoded_;
    collect.rowsCollected = [this] {
      bodies_.clear();
      files_.clear();
      if (hooks_.rowsCollected) hooks_.rowsCollected();
    };
    if (head.usePresetVocabulary && hooks_.loadVocabulary) {
      try {
        const RimeFile file = hooks_.loadVocabulary(head.vocabulary);
        vocabulary = RimeVocabulary::Parse(file.bytes);
        collect.vocabulary = &vocabulary;
        collect.vocabularyPath = file.path;
        if (vocabulary.skippedLines() > 0) {
          report_.warn({file.path}, "the vocabulary: " + std::to_string(vocabulary.skippedLines()) +
                                        " lines that are no UTF-8 text are skipped");
        }
      } catch (const Error& e) {
        report_.warn({path},
                     std::string("the dictionary uses rime's preset vocabulary, which is not "
                                 "read: ") +
                         e.what() +
                         "; weights given as a share and missing weights are 0, and its "
                         "phrases are not added",
                     ImportFix::NameVocabulary);
      }
    }
    CollectRimeEntries(head, bodies_, options_, collect, table, report_);
    return table;
  }

 private:
  RimeHead readOne(std::string_view bytes, const std::string& path, std::size_t depth) {
    if (depth == 0) return readFile(bytes, path, depth);
    // A fault of an imported table is told with that table's name and line.
    try {
      return readFile(bytes, path, depth);
    } catch (const FileError&) {
      throw;
    } catch (const LineError& e) {
      throw FileError(path, e.line(), e.reason());
    } catch (const Error& e) {
      throw FileError(path, 0, e.what());
    }
  }

  // Reads the head and walks the body once, telling its faults; the collector walks it
  // again. The bytes of the tables imported are kept for that.
  RimeHead readFile(std::string_view bytes, const std::string& path, std::size_t depth) {
    const std::string_view text = WithoutByteOrderMark(bytes);
    const Split split = SplitDictionary(text);
    if (!IsValidUtf8(split.head)) throw Error("the head is no UTF-8 text");
    RimeHead head = ReadRimeHead(split.head, {path, 1}, report_);
    RimeBody& body = bodies_.emplace_back(RimeBody{split.body, head.columns, path, split.bodyLine});
    // Its lines are checked one by one only when the whole is not UTF-8 text.
    body.validUtf8 = IsValidUtf8AtOnce(body.text);
    ForEachRimeRowAtOnce(body, &report_, [&](const RimeRow& row) {
      if (row.code.empty()) someRowUncoded_ = true;
    });
    for (const std::string& name : head.importTables) {
      if (!IsPlainTableName(name)) {
        throw Error("import_tables names " + QuotedUtf8(name) +
                    ", which is no dictionary of the same folder");
      }
      if (!imported_.insert(name).second) continue;  // each table once
      if (depth + 1 >= kMaxImportDepth) {
        throw Error("import_tables go more than " + std::to_string(kMaxImportDepth) +
                    " tables deep");
      }
      RimeFile& file = files_.emplace_back(load_(name));
      readOne(file.bytes, file.path, depth + 1);
    }
    return head;
  }

  const RimeTableLoader& load_;
  ImportReport& report_;
  const RimeImportOptions& options_;
  const RimeReadHooks& hooks_;
  std::set<std::string> imported_;
  std::deque<RimeFile> files_;   // the tables imported, whose bodies are walked again
  std::deque<RimeBody> bodies_;  // of the dictionary, then of each table it imports
  bool someRowUncoded_ = false;  // a row without a code, which rime's encoder codes
};

}  // namespace

bool IsPlainTableName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

ForeignTable ParseRimeDictionary(std::string_view bytes, const std::string& path,
                                 const RimeTableLoader& load, ImportReport& report,
                                 const RimeImportOptions& options, const RimeReadHooks& hooks) {
  return DictionaryReader(load, report, options, hooks).read(bytes, path);
}

namespace {

ForeignTable ReadInFolder(const std::string& path, std::string_view bytes, ImportReport& report,
                          std::vector<std::string>* read, const RimeImportOptions& options,
                          std::string* owned) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  auto remember = [read](const std::string& file) {
    if (read != nullptr) read->push_back(file);
  };
  const RimeTableLoader load = [&](const std::string& name) {
    RimeFile file;
    const std::string fileName = name + ".dict.yaml";
    file.path = (folder / fileName).string();
    try {
      file.bytes = InputFile::OpenInFolder(folder.string(), fileName).readAll();
    } catch (const Error& e) {
      throw Error("the table " + QuotedUtf8(name) + " of import_tables: " + QuotedUtf8(file.path) +
                  " " + e.what());
    }
    remember(file.path);
    return file;
  };
  remember(path);
  RimeReadHooks hooks;
  if (owned != nullptr) hooks.rowsCollected = [owned] { std::string().swap(*owned); };
  if (!options.vocabularyFile.empty()) {
    // A vocabulary the user names must be there: it is read before anything else.
    RimeFile named{options.vocabularyFile, {}};
    try {
      named.bytes = ReadFileBytes(options.vocabularyFile);
    } catch (const Error& e) {
      throw Error("the vocabulary " + options.vocabularyFile + ": " + e.what());
    }
    remember(named.path);
    hooks.loadVocabulary = [named = std::move(named)](const std::string&) { return named; };
  } else {
    hooks.loadVocabulary = [&](const std::string& name) {
      if (!IsPlainTableName(name)) {
        throw Error("the vocabulary " + QuotedUtf8(name) +
                    " is no file of the dictionary's folder");
      }
      RimeFile file;
      file.path = (folder / (name + ".txt")).string();
      try {
        file.bytes = InputFile::OpenInFolder(folder.string(), name + ".txt").readAll();
      } catch (const Error& e) {
        throw Error(QuotedUtf8(file.path) + " " + e.what());
      }
      remember(file.path);
      return file;
    };
  }
  return ParseRimeDictionary(bytes, path, load, report, options, hooks);
}

}  // namespace

ForeignTable ReadRimeDictionary(const std::string& path, std::string_view bytes,
                                ImportReport& report, std::vector<std::string>* read,
                                const RimeImportOptions& options) {
  return ReadInFolder(path, bytes, report, read, options, nullptr);
}

ForeignTable ReadRimeDictionary(const std::string& path, std::string&& bytes, ImportReport& report,
                                std::vector<std::string>* read, const RimeImportOptions& options) {
  std::string owned = std::move(bytes);
  return ReadInFolder(path, owned, report, read, options, &owned);
}

}  // namespace mbgen
