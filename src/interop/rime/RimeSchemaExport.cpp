/*
 * Builds the text of a rime schema for an exported table, either on top of an existing schema's
 * settings or as a fixed minimal one. OriginalRimeSchema loads and checks the existing schema; its
 * node is then given to RimeSchemaText, which works out the table's keys and free delimiters and
 * passes them to MergedSchema when the node is a mapping. MergedSchema walks the top-level
 * sections and sends three of them through EmitMerged, which replaces or drops single settings.
 * The result is returned as a string, not written to a file.
 */
#include "interop/rime/RimeSchemaExport.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {
namespace {

// The original's scalar at `key` of the mapping `node`, or empty.
std::string ScalarAt(const YAML::Node& node, const char* key) {
  // yaml-cpp throws when a scalar is indexed, so a section that is absent or no mapping is
  // answered before the lookup.
  if (!node || !node.IsMap()) return {};
  const YAML::Node value = node[key];
  return value && value.IsScalar() ? value.Scalar() : std::string();
}

// The mapping `node` with the keys `set` given their values and the keys `dropped` left
// out, the others in their order; the keys set that it lacks come first.
void EmitMerged(YAML::Emitter& out, const YAML::Node& node,
                const std::vector<std::pair<std::string, std::string>>& set,
                const std::vector<std::string_view>& dropped) {
  out << YAML::BeginMap;
  const auto has = [&](const std::string& key) { return node && node.IsMap() && node[key]; };
  for (const auto& [key, value] : set) {
    // Quoted, so that a value such as "1" or "true" stays text and the blanks of a delimiter
    // survive.
    if (!has(key)) out << YAML::Key << key << YAML::Value << YAML::DoubleQuoted << value;
  }
  if (node && node.IsMap()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      // A key that is no scalar compares as empty text: it matches no name in `set` or `dropped`
      // and is copied below from the node itself.
      const std::string key = it->first.IsScalar() ? it->first.Scalar() : std::string();
      bool done = false;
      for (const auto& [setKey, value] : set) {
        if (key == setKey) {
          out << YAML::Key << key << YAML::Value << YAML::DoubleQuoted << value;
          done = true;
        }
      }
      // A dropped key counts as done although nothing was written for it. With `dictionary` set to
      // "foo" and `prism` dropped, {dictionary: bar, prism: baz, enable_sentence: true} becomes
      // {dictionary: "foo", enable_sentence: true}.
      for (std::string_view d : dropped) done = done || key == d;
      if (!done) out << YAML::Key << it->first << YAML::Value << it->second;
    }
  }
  out << YAML::EndMap;
}

// The schema written with the original's settings (RimeSchemaText's `original`).
std::string MergedSchema(const YAML::Node& original, const std::string& name,
                         const std::string& shown, const std::string& keys,
                         const std::string& delimiter) {
  const YAML::Node speller = original["speller"];
  std::string alphabet = ScalarAt(speller, "alphabet");
  // The alphabet is kept or replaced whole, never extended. For the keys "abc", "zyxcba" stays in
  // its own order, while "ab" lacks c and gives way to "abc".
  if (alphabet.empty() || !std::all_of(keys.begin(), keys.end(), [&](char c) {
        return alphabet.find(c) != std::string::npos;
      })) {
    alphabet = keys;
  }
  std::string delimiterKept = ScalarAt(speller, "delimiter");
  // One shared character is enough to replace the whole delimiter, since a key that also separates
  // codes would be ambiguous.
  if (delimiterKept.empty() || delimiterKept.find_first_of(keys) != std::string::npos) {
    delimiterKept = delimiter;
  }
  YAML::Emitter out;
  out << YAML::BeginMap;
  const auto emit = [&](const std::string& key, const YAML::Node& node) {
    out << YAML::Key << key << YAML::Value;
    if (key == "schema") {
      EmitMerged(out, node, {{"schema_id", name}, {"name", shown}}, {});
    } else if (key == "speller") {
      EmitMerged(out, node, {{"alphabet", alphabet}, {"delimiter", delimiterKept}}, {"algebra"});
    } else if (key == "translator") {
      EmitMerged(out, node, {{"dictionary", name}}, {"prism"});
    } else {
      out << node;
    }
  };
  // A section the original lacks is emitted from an empty node, so it holds just the values set
  // here. Without this step an original with no `translator` would name no dictionary.
  for (const char* key : {"schema", "speller", "translator"}) {
    if (!original[key]) emit(key, YAML::Node());
  }
  for (auto it = original.begin(); it != original.end(); ++it) {
    emit(it->first.IsScalar() ? it->first.Scalar() : std::string(), it->second);
  }
  out << YAML::EndMap;
  return out.c_str();
}

}  // namespace

// Throws Error for text that is not UTF-8, not YAML or not a schema; these messages do not name
// the path.
YAML::Node OriginalRimeSchema(const std::string& path) {
  const std::string bytes = InputFile::Open(path).readAll();
  const std::string_view text = WithoutByteOrderMark(bytes);
  if (!IsValidUtf8(text)) throw Error("it is no UTF-8 text");
  YAML::Node node;
  try {
    node = YAML::Load(std::string(text));
  } catch (const YAML::Exception& e) {
    throw Error("it is no YAML: " + Printable(std::string_view(e.msg), kShownField));
  }
  // The test for a mapping must come first: indexing a scalar document would throw yaml-cpp's own
  // exception, outside the try above. An empty file loads as null and is refused here too.
  if (!node.IsMap() || !node["schema"] || !node["schema"].IsMap()) {
    throw Error("it has no mapping 'schema': it is no rime schema");
  }
  return node;
}

std::string RimeSchemaText(const TableContent& content, const std::string& name,
                           const std::string& input, const YAML::Node& original) {
  const std::string keys = Utf8FromUtf16(content.keys);
  // The delimiter is a key the table's codes do not use.
  std::string delimiter;
  // Every candidate that is free is taken, not just the first: the keys "abc'" leave blank,
  // backquote and bar. When all four are keys, the delimiter is empty.
  for (const char c : {' ', '\'', '`', '|'}) {
    if (keys.find(c) == std::string::npos) delimiter += c;
  }
  const std::string shown = Utf8FromUtf16(content.name);
  // The input's name stands in a YAML comment, which a line break would end, leaving the rest to
  // be read as YAML.
  const std::string heading =
      "# Rime schema, written by mbgen from " + PrintableLine(input) + "\n# encoding: utf-8\n\n";
  // The default argument is an empty node, which is no mapping, and so leads to the minimal schema
  // below. In both forms a table without a name shows the dictionary's name instead.
  if (original && original.IsMap()) {
    return heading + MergedSchema(original, name, shown.empty() ? name : shown, keys, delimiter) +
           "\n";
  }
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "schema" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "schema_id" << YAML::Value << name;
  out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << (shown.empty() ? name : shown);
  out << YAML::Key << "version" << YAML::Value << YAML::DoubleQuoted << "1";
  out << YAML::EndMap;
  out << YAML::Key << "engine" << YAML::Value << YAML::BeginMap;
  // The order matters: rime offers a key press to the processors one after another until one of
  // them handles it.
  out << YAML::Key << "processors" << YAML::Value << YAML::Flow << YAML::BeginSeq
      << "ascii_composer"
      << "speller"
      << "selector"
      << "navigator"
      << "express_editor" << YAML::EndSeq;
  out << YAML::Key << "segmentors" << YAML::Value << YAML::Flow << YAML::BeginSeq
      << "ascii_segmentor"
      << "abc_segmentor"
      << "fallback_segmentor" << YAML::EndSeq;
  // This translator takes its settings from the `translator` section written below.
  out << YAML::Key << "translators" << YAML::Value << YAML::Flow << YAML::BeginSeq
      << "table_translator" << YAML::EndSeq;
  out << YAML::EndMap;
  out << YAML::Key << "speller" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "alphabet" << YAML::Value << YAML::DoubleQuoted << keys;
  // The quotes keep the leading blank, which a plain YAML scalar would lose.
  out << YAML::Key << "delimiter" << YAML::Value << YAML::DoubleQuoted << delimiter;
  out << YAML::EndMap;
  out << YAML::Key << "translator" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "dictionary" << YAML::Value << name;
  out << YAML::Key << "enable_user_dict" << YAML::Value << false;
  out << YAML::Key << "enable_sentence" << YAML::Value << false;
  out << YAML::Key << "enable_encoder" << YAML::Value << false;
  out << YAML::Key << "enable_charset_filter" << YAML::Value << false;
  out << YAML::EndMap;
  out << YAML::EndMap;
  return heading + out.c_str() + "\n";
}

}  // namespace mbgen
