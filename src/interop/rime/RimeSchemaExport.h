#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

#include "table/TableContent.h"

namespace mbgen {

// A minimal rime schema NAME.schema.yaml for the dictionary NAME that an export writes,
// so that rime's deployer (rime_deployer --build) makes the table usable at once: its
// schema_id is NAME, its name the table's own (the name a user sees in rime's menu, which
// the dictionary's file name cannot carry), its speller's alphabet the table's keys, and
// a table translator that looks up the dictionary's codes in the dictionary's order (no
// user dictionary that reorders them, no sentences, no encoder). `input` names the file
// exported, in a comment.
//
// With `original` (an original schema, OriginalRimeSchema), every setting of the original
// is written again where the table does not change it (its switches, menu, punctuator,
// key_binder, engine, recognizer, the translator's own settings…): the table changes the
// schema's schema_id and name, the translator's dictionary (its prism goes, rime makes
// one of the dictionary's name), and the speller's algebra (the table's codes are what is
// typed: it goes); the original's alphabet stays where it holds every key of the table,
// its delimiter where it holds none.
std::string RimeSchemaText(const TableContent& content, const std::string& name,
                           const std::string& input, const YAML::Node& original = {});

// The original schema `path` whose settings an export keeps: a YAML mapping with a
// mapping `schema`. Throws Error when it cannot be read.
YAML::Node OriginalRimeSchema(const std::string& path);

}  // namespace mbgen
