#include "interop/rime/RimeSchemaExport.h"

#include <yaml-cpp/yaml.h>

#include "base/Printable.h"
#include "base/Utf16.h"

namespace mbgen {

std::string RimeSchemaText(const TableContent& content, const std::string& name,
                           const std::string& input) {
  const std::string keys = Utf8FromUtf16(content.keys);
  // The delimiter is a key the table's codes do not use.
  std::string delimiter;
  for (const char c : {' ', '\'', '`', '|'}) {
    if (keys.find(c) == std::string::npos) delimiter += c;
  }
  const std::string shown = Utf8FromUtf16(content.name);
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "schema" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "schema_id" << YAML::Value << name;
  out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << (shown.empty() ? name : shown);
  out << YAML::Key << "version" << YAML::Value << YAML::DoubleQuoted << "1";
  out << YAML::EndMap;
  out << YAML::Key << "engine" << YAML::Value << YAML::BeginMap;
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
  out << YAML::Key << "translators" << YAML::Value << YAML::Flow << YAML::BeginSeq
      << "table_translator" << YAML::EndSeq;
  out << YAML::EndMap;
  out << YAML::Key << "speller" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "alphabet" << YAML::Value << YAML::DoubleQuoted << keys;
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
  return "# Rime schema, written by mbgen from " + PrintableLine(input) +
         "\n# encoding: utf-8\n\n" + out.c_str() + "\n";
}

}  // namespace mbgen
