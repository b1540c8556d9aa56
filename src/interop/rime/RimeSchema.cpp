/*
 * Turns a rime schema and the dictionary it names into a table whose codes are the keys as typed.
 * The schema's YAML is first resolved into one tree without includes and patches, pulling in
 * further files through a loader. The dictionary's name and the speller's algebra are read from
 * that tree, then the dictionary is loaded with its syllables still apart. At last the syllables
 * are replaced by their spellings, and the entries are ordered by typed code, with the readings
 * that share a code merged by weight.
 */
#include "interop/rime/RimeSchema.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "format/Limits.h"
#include "interop/ForeignText.h"
#include "interop/rime/RimeAlgebra.h"
#include "interop/rime/RimeDictionary.h"

namespace mbgen {
namespace {

// A hostile file's includes and patches copy nodes: they are counted, and past this
// the schema is refused.
constexpr std::size_t kMostNodes = 1 << 20;

// A missing key, a list and a map all read as the empty text, so callers test for emptiness
// instead of the node's type.
std::string ScalarOf(const YAML::Node& node) {
  return node.IsDefined() && node.IsScalar() ? node.Scalar() : std::string();
}

// The path of a reference split at its slashes, empty parts left out.
std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    if (end > begin) parts.emplace_back(path.substr(begin, end - begin));
    // Moving past the end is what stops the loop: after the last part begin is size + 1. "/a//b"
    // gives "a" and "b".
    begin = end + 1;
  }
  return parts;
}

// Builds the tree that a schema stands for. resolve and reference call each other: resolve meets
// an include or a patch, reference finds the node it names, perhaps in another file, and resolves
// that in turn. Each step carries the name of the file it stands in, since a reference without a
// file name means that same file. Parsed files are kept by name for the life of the object, and
// the node and depth counts bound the work.
class Resolver {
 public:
  Resolver(const RimeYamlLoader& load, ImportReport& report) : load_(load), report_(report) {}

  YAML::Node resolveFile(std::string_view yaml) {
    // The schema itself has the empty name, so references written in it without a file lead back
    // here.
    files_[""] = Parse(std::string(yaml), "the schema");
    return resolve(files_[""], "");
  }

 private:
  static YAML::Node Parse(const std::string& text, const std::string& what) {
    try {
      return YAML::Load(text);
    } catch (const YAML::Exception& e) {
      // yaml-cpp counts lines from 0 and messages from 1; a 0 stands for an unknown line.
      throw LineError(e.mark.line >= 0 ? static_cast<std::size_t>(e.mark.line) + 1 : 0,
                      what + " is no YAML: " + Printable(std::string_view(e.msg), kShownField));
    }
  }

  void count() {
    if (++nodes_ > kMostNodes) {
      throw Error("the schema's includes and patches make more than " + std::to_string(kMostNodes) +
                  " nodes");
    }
  }

  const YAML::Node& fileRoot(const std::string& name) {
    // Files already parsed are found before the limit is tested, so referring to them again costs
    // nothing.
    if (auto found = files_.find(name); found != files_.end()) return found->second;
    // The schema is in the map too, so comparing with > lets the full number of other files in
    // beside it.
    if (files_.size() > kRimeSchemaMostFiles) {
      throw Error("the schema refers to more than " + std::to_string(kRimeSchemaMostFiles) +
                  " files");
    }
    // The right side is evaluated first, so a load that throws leaves no empty entry behind. The
    // returned reference stays valid when nested references add files, as a std::map does not move
    // its elements.
    return files_[name] = Parse(load_(name), QuotedUtf8(name));
  }

  // The node a reference names ("zhuyin:/pinyin_to_zhuyin", "/switches", "array30_format"),
  // resolved.
  YAML::Node reference(const std::string& ref, const std::string& file) {
    std::string target = file;
    std::string_view path = ref;
    if (const std::size_t colon = ref.find(':'); colon != std::string::npos) {
      target = ref.substr(0, colon);
      // "zhuyin.yaml:/x" and "zhuyin:/x" must share one entry among the parsed files, and the
      // loader adds the ending itself.
      if (target.ends_with(".yaml")) target.resize(target.size() - 5);
      path = std::string_view(ref).substr(colon + 1);
    }
    // Counts the references open at the same time. A node that includes itself, directly or
    // through other files, would otherwise recurse until the stack ran out. Paths that return
    // lower the count again; an exception ends the whole resolving, so it need not.
    if (++depth_ > kRimeSchemaMostDepth) {
      throw Error("the schema's includes and patches go more than " +
                  std::to_string(kRimeSchemaMostDepth) + " deep");
    }
    // A reference ending in ? may name nothing: rime then leaves it out.
    const bool optional = path.ends_with('?');
    if (optional) path.remove_suffix(1);
    YAML::Node node;
    try {
      // Only getting the file is inside the try. With a ? a file that cannot be had is forgiven,
      // but an error met later while resolving the found node still comes through.
      node.reset(fileRoot(target));
    } catch (const Error&) {
      if (!optional) throw;
      --depth_;
      return YAML::Node();
    }
    for (const std::string& part : PathParts(path)) {
      // Assigning a yaml-cpp node writes through it: reset only moves the handle.
      // Looked up through a const node: yaml-cpp's other operator[] adds the key.
      const YAML::Node& view = node;
      const YAML::Node child = view.IsMap() ? view[part] : YAML::Node();
      if (!child) {
        --depth_;
        if (optional) return YAML::Node();
        throw Error("the schema refers to " + QuotedUtf8(ref) + ", which is no node");
      }
      node.reset(child);
    }
    // From here on the file is the target: references inside the node are meant relative to the
    // file it was written in, not the one that refers to it.
    YAML::Node resolved = resolve(node, target);
    --depth_;
    return resolved;
  }

  // Adds copies of the items, so that the two lists share no nodes. A target that is no list loses
  // its value and becomes an empty list first, even when there is nothing to append.
  static void Append(YAML::Node& target, const YAML::Node& items) {
    if (!target.IsSequence()) target = YAML::Node(YAML::NodeType::Sequence);
    if (!items.IsSequence()) return;
    for (const YAML::Node& item : items) target.push_back(YAML::Clone(item));
  }
  // Replaces whole values, one level deep: merging {a: {y: 2}} into {a: {x: 1}} leaves a with y
  // alone. MergeInto would keep both x and y.
  static void Merge(YAML::Node& target, const YAML::Node& map) {
    if (!map.IsMap()) return;
    if (!target.IsMap()) target = YAML::Node(YAML::NodeType::Map);
    for (auto it = map.begin(); it != map.end(); ++it) {
      target[it->first.Scalar()] = YAML::Clone(it->second);
    }
  }

  // Goes down as long as both sides are maps and replaces the value as soon as one is not. The
  // node held in existing is the one inside the map, so what the recursion writes there lands in
  // the map itself.
  void MergeInto(YAML::Node& map, const std::string& key, const YAML::Node& value) {
    count();
    YAML::Node existing = map[key];
    if (!existing.IsMap() || !value.IsMap()) {
      map[key] = value;
      return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      MergeInto(existing, ScalarOf(it->first), it->second);
    }
  }

  // A patch: keys are paths from the node patched ("speller/algebra", "a/b/+" to
  // append), or __append and __merge themselves.
  void patch(YAML::Node& target, const YAML::Node& patchMap, const std::string& file) {
    // A patch of nothing but __append, resolved, is the list it appends.
    if (patchMap.IsSequence()) {
      Append(target, patchMap);
      return;
    }
    if (!patchMap.IsMap()) return;
    for (auto it = patchMap.begin(); it != patchMap.end(); ++it) {
      count();
      std::string key = ScalarOf(it->first);
      // The value may hold includes of its own, so it is resolved before it is put in place,
      // relative to the file given.
      const YAML::Node value = resolve(it->second, file);
      if (key == "__append") {
        Append(target, value);
        continue;
      }
      if (key == "__merge") {
        Merge(target, value);
        continue;
      }
      bool append = false;
      // "speller/algebra/+" becomes the path "speller/algebra" with append set. "/=" is only cut
      // off, since replacing is what a plain key does anyway.
      if (key.ends_with("/+")) {
        key.resize(key.size() - 2);
        append = true;
      } else if (key.ends_with("/=")) {
        key.resize(key.size() - 2);
      }
      const std::vector<std::string> parts = PathParts(key);
      if (parts.empty()) continue;
      if (!target.IsMap()) target = YAML::Node(YAML::NodeType::Map);
      YAML::Node at;
      at.reset(target);
      // Walks to the parent of the last part: for "a/b/c" through a and b, leaving c to be set
      // below. A step that is missing or no map becomes an empty map, so its former value is gone.
      for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (!at[parts[k]].IsMap()) at[parts[k]] = YAML::Node(YAML::NodeType::Map);
        const YAML::Node child = at[parts[k]];
        // An assignment instead of reset would overwrite the parent with its own child.
        at.reset(child);
      }
      if (append) {
        // The old items come first, then the new ones. An old value that is no list adds nothing
        // and is replaced.
        YAML::Node list(YAML::NodeType::Sequence);
        Append(list, at[parts.back()]);
        Append(list, value);
        at[parts.back()] = list;
      } else {
        at[parts.back()] = value;
      }
    }
  }

  // Returns a new tree for the node, in a fixed order: the include forms the base, the node's own
  // keys go over it, and the patches come last and so see the result of both. Scalars are cloned,
  // which keeps later patches from writing into the parsed files, whose nodes may be included
  // again elsewhere.
  YAML::Node resolve(const YAML::Node& node, const std::string& file) {
    count();
    if (node.IsSequence()) {
      YAML::Node list(YAML::NodeType::Sequence);
      for (const YAML::Node& item : node) list.push_back(resolve(item, file));
      return list;
    }
    if (!node.IsMap()) return YAML::Clone(node);
    YAML::Node result(YAML::NodeType::Map);
    if (const YAML::Node include = node["__include"]) {
      result = reference(ScalarOf(include), file);
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string key = ScalarOf(it->first);
      // Handled before and after this loop, so their position among the keys makes no difference.
      if (key == "__include" || key == "__patch") continue;
      if (key == "__append") {
        Append(result, resolve(it->second, file));
      } else if (key == "__merge") {
        Merge(result, resolve(it->second, file));
      } else {
        // Beside an include, a key's map is merged into the included one's.
        if (!result.IsMap()) result = YAML::Node(YAML::NodeType::Map);
        MergeInto(result, key, resolve(it->second, file));
      }
    }
    if (const YAML::Node patches = node["__patch"]) {
      std::vector<YAML::Node> items;
      if (patches.IsSequence()) {
        for (const YAML::Node& p : patches) items.push_back(p);
      } else {
        items.push_back(patches);
      }
      // Patches apply in the order written, each to the outcome of the one before. A scalar is a
      // reference to a patch kept elsewhere, a map is the patch itself.
      for (const YAML::Node& p : items) {
        count();
        if (p.IsScalar()) {
          patch(result, reference(p.Scalar(), file), file);
        } else {
          patch(result, p, file);
        }
      }
    }
    // A node of nothing but a patch that appended nothing stays what it was: empty.
    return result;
  }

  const RimeYamlLoader& load_;
  [[maybe_unused]] ImportReport& report_;
  std::map<std::string, YAML::Node> files_;
  std::size_t depth_ = 0;
  std::size_t nodes_ = 0;
};

// A key of a map; an undefined node (never a zombie that throws) when there is none.
YAML::Node Child(const YAML::Node& node, const char* key) {
  if (!node.IsDefined() || !node.IsMap() || !node[key])
    return YAML::Node(YAML::NodeType::Undefined);
  return node[key];
}

RimeSchema ReadSchema(const YAML::Node& root, ImportReport& report);

}  // namespace

RimeSchema ParseRimeSchema(std::string_view yaml, const RimeYamlLoader& load,
                           ImportReport& report) {
  try {
    // The resolver and its parsed files last until the schema has been read, as the temporary
    // lives to the end of the full expression.
    return ReadSchema(Resolver(load, report).resolveFile(yaml), report);
  } catch (const YAML::Exception& e) {
    throw Error("the schema cannot be read as YAML: " +
                Printable(std::string_view(e.msg), kShownField));
  }
}

namespace {

RimeSchema ReadSchema(const YAML::Node& root, ImportReport& report) {
  if (!root.IsMap()) throw Error("the schema is no YAML mapping");
  RimeSchema schema;
  schema.id = ScalarOf(Child(Child(root, "schema"), "schema_id"));
  schema.name = ScalarOf(Child(Child(root, "schema"), "name"));
  schema.dictionary = ScalarOf(Child(Child(root, "translator"), "dictionary"));
  if (schema.dictionary.empty()) {
    throw Error("the schema names no dictionary (translator/dictionary): it types no table");
  }
  const YAML::Node speller = Child(root, "speller");
  schema.alphabet = ScalarOf(Child(speller, "alphabet"));
  const YAML::Node algebra = Child(speller, "algebra");
  if (algebra && algebra.IsSequence()) {
    for (const YAML::Node& rule : algebra) {
      if (rule.IsScalar()) {
        schema.algebra.push_back(rule.Scalar());
      } else {
        report.warn({}, "speller/algebra: an item that is no text is left out");
      }
    }
  } else if (algebra && !(algebra.IsMap() && algebra.size() == 0) && !algebra.IsNull()) {
    report.warn({}, "speller/algebra is no list: the codes are the dictionary's");
  }
  return schema;
}

}  // namespace

bool IsRimeSchemaPath(std::string_view path) {
  return path.ends_with(".schema.yaml");
}

namespace {

// One code an entry gets: the entry and the code as typed.
struct Spelled {
  std::uint32_t entry;
  std::uint32_t original;  // the number of the entry's own code, in the order of codes
  std::string code;
};

}  // namespace

// Reads the schema, then its dictionary from the same folder, and hands both to SpellRimeTable.
// The paths are added to read, when given: the schema's at once, an included file's only after it
// was read in full.
ForeignTable ReadRimeSchemaTable(const std::string& path, std::string&& bytes, ImportReport& report,
                                 std::vector<std::string>* read, const RimeImportOptions& options) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string folderName = folder.string();
  if (read != nullptr) read->push_back(path);
  const RimeYamlLoader load = [&](const std::string& name) {
    // The name comes from the text of a schema, so it is checked before it becomes part of a path.
    if (!IsPlainTableName(name)) {
      throw Error("the schema refers to " + QuotedUtf8(name) +
                  ", which is no file of the schema's folder");
    }
    const std::string file = (folder / (name + ".yaml")).string();
    try {
      std::string text =
          InputFile::OpenInFolder(folderName, name + ".yaml", "the schema's folder").readAll();
      if (read != nullptr) read->push_back(file);
      return text;
    } catch (const Error& e) {
      // Still an Error, as reference relies on that type to forgive a missing file for a reference
      // ending in ?.
      throw Error(QuotedUtf8(file) + " " + e.what());
    }
  };
  RimeSchema schema;
  {
    // The block frees the schema's text before the dictionary is loaded; the schema keeps strings
    // of its own.
    const std::string text = std::move(bytes);
    schema = ParseRimeSchema(WithoutByteOrderMark(text), load, report);
  }
  if (!IsPlainTableName(schema.dictionary)) {
    throw Error("the schema's dictionary " + QuotedUtf8(schema.dictionary) +
                " is no dictionary of the schema's folder");
  }
  const std::string dictionaryName = schema.dictionary + ".dict.yaml";
  const std::string dictionaryPath = (folder / dictionaryName).string();
  std::string dictionary;
  try {
    dictionary =
        InputFile::OpenInFolder(folderName, dictionaryName, "the schema's folder").readAll();
  } catch (const Error& e) {
    throw Error("the schema's dictionary " + QuotedUtf8(dictionaryPath) + " " + e.what());
  }
  RimeImportOptions apart = options;
  apart.joinSyllables = false;  // each syllable is spelled on its own, then joined
  ForeignTable table;
  try {
    table = ReadRimeDictionary(dictionaryPath, std::move(dictionary), report, read, apart);
  } catch (const FileError&) {
    throw;
  } catch (const LineError& e) {
    throw FileError(dictionaryPath, e.line(), e.reason());
  } catch (const Error& e) {
    throw FileError(dictionaryPath, 0, e.what());
  }
  return SpellRimeTable(schema, std::move(table), path, report);
}

// Works in three steps: make the typed codes of each entry, sort them so that equal codes lie
// together, then write each group of equal codes in the order rime would show it. The source table
// is only read and must stay unchanged throughout, as the maps and sets here hold views into its
// text.
ForeignTable SpellRimeTable(const RimeSchema& schema, ForeignTable&& table, const std::string& path,
                            ImportReport& report) {
  const std::string id = schema.id.empty() ? std::string("the schema") : schema.id;
  RimeAlgebra algebra(schema.algebra, "speller/algebra of " + QuotedUtf8(id), report);

  // The spellings of each syllable, once.
  std::unordered_map<std::string, std::vector<std::string>> spellings;
  // The references handed out stay valid when more syllables are added, because an unordered_map
  // does not move its elements on a rehash. The loop below keeps pointers to them.
  auto spellingsOf = [&](std::string_view syllable) -> const std::vector<std::string>& {
    auto found = spellings.find(std::string(syllable));
    if (found == spellings.end()) {
      found = spellings.emplace(std::string(syllable), algebra.spell(syllable)).first;
    }
    return found->second;
  };
  std::vector<Spelled> spelled;
  spelled.reserve(table.entries.size());
  std::unordered_map<std::string_view, std::uint32_t> codeNumbers;
  std::size_t unspelled = 0;
  std::size_t pastMost = 0;
  std::size_t tooLong = 0;  // codes not kept beside a shorter one
  std::vector<std::string_view> syllables;
  std::vector<std::size_t> choice;
  for (std::uint32_t i = 0; i < table.entries.size(); ++i) {
    const ForeignEntry& e = table.entries[i];
    const std::string_view code = table.code(e);
    // Equal codes get the same number, new ones the next free: codes a, b, a give 0, 1, 0. Numbers
    // follow first sight, not the alphabet, which is why the sort below compares the texts.
    const std::uint32_t original =
        codeNumbers.emplace(code, static_cast<std::uint32_t>(codeNumbers.size())).first->second;
    syllables.clear();
    for (std::size_t begin = 0; begin <= code.size();) {
      const std::size_t end = std::min(code.find(' ', begin), code.size());
      if (end > begin) syllables.push_back(code.substr(begin, end - begin));
      begin = end + 1;
    }
    std::vector<const std::vector<std::string>*> each;
    // An entry with an empty code, or one of nothing but blanks, is treated like one with an
    // erased syllable.
    bool none = syllables.empty();
    for (const std::string_view s : syllables) {
      const std::vector<std::string>& of = spellingsOf(s);
      if (of.empty()) none = true;
      each.push_back(&of);
    }
    if (none) {
      ++unspelled;
      report.leaveOut(Loss::NoCode, table.origin(e),
                      "the code " + QuotedUtf8(code) + " of " + QuotedUtf8(table.word(e)) +
                          " has a syllable the speller's algebra erases: no key sequence types it",
                      table.word(e), code);
      continue;
    }
    // Every choice of a spelling for each syllable, the first spellings first. A code
    // longer than a source's codes is not kept beside a shorter one of the same entry;
    // an entry with none that fits keeps its first, which the source names and counts.
    choice.assign(each.size(), 0);
    std::size_t made = 0;
    std::size_t tried = 0;
    std::string firstTooLong;
    for (;;) {
      // Two limits are needed because spellings that are too long count as tried but not as made;
      // the first limit alone would let a long code run through every combination.
      if (made == kRimeSpelledMostCodes || tried == kRimeSpelledMostTried) {
        ++pastMost;
        break;
      }
      ++tried;
      std::string joined;
      for (std::size_t k = 0; k < each.size(); ++k) joined += (*each[k])[choice[k]];
      // UTF-16 never needs more units than UTF-8 needs bytes, so the conversion is spared for
      // every code whose byte count already fits.
      if (joined.size() > layout::kMaxMaxCodes &&
          Utf16FromUtf8(joined).size() > layout::kMaxMaxCodes) {
        ++tooLong;
        if (firstTooLong.empty()) firstTooLong = std::move(joined);
      } else {
        spelled.push_back({i, original, std::move(joined)});
        ++made;
      }
      // Counts up like an odometer whose last wheel turns fastest. With two spellings for each of
      // two syllables the choices are 00, 01, 10, 11; after 11 both wheels fall back to 0, k
      // reaches 0 and the loop ends. It relies on each list having at least one spelling, which
      // the test for none ensures.
      std::size_t k = each.size();
      while (k > 0 && ++choice[k - 1] == each[k - 1]->size()) choice[--k] = 0;
      if (k == 0) break;
    }
    if (made == 0) {
      // The first one is kept after all: an entry with three spellings, all too long, leaves 2 in
      // the count.
      --tooLong;  // written, for the source to count
      spelled.push_back({i, original, std::move(firstTooLong)});
    }
    if (spelled.size() > (std::size_t{1} << 28)) {
      throw Error("the schema's spellings make more than 2^28 entries");
    }
  }
  // By code as typed; within one, the lists of each reading in the order of their
  // syllables, each in its own order.
  std::vector<std::string> originalCodes(codeNumbers.size());
  for (const auto& [code, number] : codeNumbers) originalCodes[number] = std::string(code);
  // The sort must be stable: entries with the same typed code and the same reading compare as
  // equal and keep the table's order. Readings compare by text, which leaves each one in a single
  // run within its code, and the grouping below depends on that.
  std::stable_sort(spelled.begin(), spelled.end(), [&](const Spelled& a, const Spelled& b) {
    const int c = a.code.compare(b.code);
    if (c != 0) return c < 0;
    return a.original != b.original && originalCodes[a.original] < originalCodes[b.original];
  });
  ForeignTable out;
  out.name = !schema.name.empty() ? schema.name : table.name;
  out.sources = table.sources;
  out.ruleLines = table.ruleLines;
  out.ruleOrigins = table.ruleOrigins;
  out.declaredKeys = table.declaredKeys;
  out.declaredKeysOrigin = table.declaredKeysOrigin;
  out.implicitStem = table.implicitStem;
  // The order is settled by the merge below, which already takes the weights into account.
  out.orderByWeight = false;
  out.entries.reserve(spelled.size());
  // Stems get a single code, made of each syllable's first spelling. One syllable without a
  // spelling makes the whole result empty, and the stem is then dropped.
  auto firstSpelling = [&](std::string_view code) {
    std::string joined;
    for (std::size_t begin = 0; begin <= code.size();) {
      const std::size_t end = std::min(code.find(' ', begin), code.size());
      if (end > begin) {
        const std::vector<std::string>& of = spellingsOf(code.substr(begin, end - begin));
        if (of.empty()) return std::string();
        joined += of.front();
      }
      begin = end + 1;
    }
    return joined;
  };
  for (const std::vector<ForeignStem>* from : {&table.stems, &table.encoderStems}) {
    // The address tells which of the two lists is being copied, so each goes to its counterpart.
    std::vector<ForeignStem>& to = from == &table.stems ? out.stems : out.encoderStems;
    for (const ForeignStem& s : *from) {
      std::string code = firstSpelling(s.code);
      if (!code.empty()) to.push_back({s.character, std::move(code), s.origin});
    }
  }
  struct List {
    std::size_t begin;
    std::size_t end;
  };
  std::vector<List> lists;
  std::unordered_set<std::string_view> words;  // of the code being written
  auto logWeight = [&](std::size_t k) {
    const double w = table.weight(spelled[k].entry);
    // A weight of zero or less has no finite logarithm, so a tiny positive value stands in, giving
    // about -36.
    return static_cast<float>(std::log(w > 0 ? w : 2.220446049250313e-16));
  };
  auto write = [&](std::size_t k) {
    const ForeignEntry& e = table.entries[spelled[k].entry];
    const std::string_view word = table.word(e);
    // The first entry written for a text wins. As the merge writes in order of preference, a later
    // reading with the same text is the one reported and left out.
    if (!words.insert(word).second) {
      report.leaveOut(Loss::Repeated, table.origin(e),
                      "the text " + QuotedUtf8(word) + " with the code " +
                          QuotedUtf8(spelled[k].code) + " again, spelled from another reading",
                      word, spelled[k].code);
      return;
    }
    out.add(word, spelled[k].code, table.weight(spelled[k].entry), table.placeOf(e));
  };
  for (std::size_t begin = 0; begin < spelled.size();) {
    std::size_t end = begin + 1;
    // Each list is a range of indexes into spelled, one for each reading. If three entries share a
    // code and their readings are 0, 0, 1, the lists starting at index 0 are {0, 2} and {2, 3}.
    lists.assign(1, {begin, begin});
    while (end < spelled.size() && spelled[end].code == spelled[begin].code) {
      if (spelled[end].original != spelled[end - 1].original) {
        lists.back().end = end;
        lists.push_back({end, end});
      }
      ++end;
    }
    lists.back().end = end;
    words.clear();
    // rime's lookup takes the best head of the readings' lists by weight (as a float
    // logarithm) and, on a tie, goes on with the list it took last.
    std::size_t current = 0;
    while (current < lists.size()) {
      // With weights 10, 2 in one list and 5, 1 in another, 10 is written, then 5 beats 2 and the
      // lists swap, then 2 beats 1 and they swap back: the order is 10, 5, 2, 1. The comparison is
      // strict, so a tie leaves the current list in place.
      for (std::size_t k = current + 1; k < lists.size(); ++k) {
        const bool better = lists[k].begin < lists[k].end &&
                            (lists[current].begin >= lists[current].end ||
                             logWeight(lists[k].begin) > logWeight(lists[current].begin));
        if (better) std::swap(lists[k], lists[current]);
      }
      write(lists[current].begin);
      // A used-up list is left behind by moving current on, so the lists from there to the end
      // still have entries.
      if (++lists[current].begin >= lists[current].end) ++current;
    }
    begin = end;
  }
  if (tooLong > 0) {
    report.warn({path}, "the speller's algebra: " + std::to_string(tooLong) +
                            " spellings longer than a source's " +
                            std::to_string(layout::kMaxMaxCodes) +
                            " keys are left out beside a shorter spelling of the same entry");
  }
  if (unspelled > 0 || pastMost > 0 || algebra.spellingsDropped() > 0) {
    std::string text = "the speller's algebra";
    if (unspelled > 0) text += ": " + std::to_string(unspelled) + " entries have no spelling";
    if (pastMost > 0) {
      // The first reason given follows a colon and the later ones a comma, so each part looks at
      // the counts before it.
      text += (unspelled > 0 ? ", " : ": ") + std::to_string(pastMost) +
              " entries have more than " + std::to_string(kRimeSpelledMostCodes) + " codes (or " +
              std::to_string(kRimeSpelledMostTried) + " spellings) and keep the first";
    }
    if (algebra.spellingsDropped() > 0) {
      text += ((unspelled + pastMost) > 0 ? ", " : ": ") +
              std::to_string(algebra.spellingsDropped()) + " spellings past " +
              std::to_string(RimeAlgebra::kMostSpellings) + " a syllable or " +
              std::to_string(RimeAlgebra::kLongestSpelling) + " bytes are dropped";
    }
    report.warn({path}, text);
  }
  return out;
}

}  // namespace mbgen
