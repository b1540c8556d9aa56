#include "interop/rime/RimeExport.h"

#include <yaml-cpp/yaml.h>

#include <set>
#include <variant>

#include "base/Utf16.h"
#include "interop/ForeignText.h"
#include "interop/phrases/FormationRule.h"
#include "interop/rime/RimeFormula.h"

namespace mbgen {
namespace {

// The upper end of length_in_range for a rule of N or more characters.
constexpr int kLongestPhrase = 32;

void EmitRules(YAML::Emitter& out, const TableContent& content, const ExportOptions& options,
               ImportReport& report) {
  struct Said {
    FormationRule rule;
    std::string formula;
  };
  std::vector<Said> rules;
  for (const std::u16string& line : content.ruleLines) {
    const std::string text = Utf8FromUtf16(line);
    const auto rule = ParseRuleLine(line);
    if (!rule) {
      report.warn({options.input, 0, "rules"}, "the rule " + text + " is no rule; left out");
      continue;
    }
    auto formula = RimeFormulaFromRule(*rule);
    if (formula.index() == 1) {
      report.warn({options.input, 0, "rules"},
                  "the rule " + text + " is left out: " + std::get<1>(formula));
      continue;
    }
    if (rule->length < 1) {
      report.warn({options.input, 0, "rules"},
                  "the rule " + text + " is left out: rime has no phrases of length 0");
      continue;
    }
    rules.push_back({*rule, std::get<0>(formula)});
  }
  if (rules.empty()) return;
  out << YAML::Key << "encoder" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "rules" << YAML::Value << YAML::BeginSeq;
  for (const Said& said : rules) {
    out << YAML::BeginMap;
    if (said.rule.orMore) {
      out << YAML::Key << "length_in_range" << YAML::Value << YAML::Flow << YAML::BeginSeq
          << said.rule.length << std::max(said.rule.length, kLongestPhrase) << YAML::EndSeq;
    } else {
      out << YAML::Key << "length_equal" << YAML::Value << said.rule.length;
    }
    out << YAML::Key << "formula" << YAML::Value << YAML::DoubleQuoted << said.formula;
    out << YAML::EndMap;
  }
  out << YAML::EndSeq << YAML::EndMap;
}

constexpr std::string_view kDictionarySuffix = ".dict.yaml";
// The longest file name most file systems take, in bytes.
constexpr std::size_t kLongestFileName = 255;

}  // namespace

std::string RimeNameFault(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name == "." || name == ".." || name.front() == '.') {
    return "the name begins with a dot, which makes a hidden file or a folder";
  }
  for (char c : name) {
    if (c == '/') return "the name holds a slash, which would name another folder";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "the name holds a control character";
    }
  }
  if (!IsValidUtf8(name)) return "the name is no UTF-8 text";
  if (name.size() + kDictionarySuffix.size() > kLongestFileName) {
    return "NAME.dict.yaml would be longer than 255 bytes";
  }
  return {};
}

std::variant<std::string, std::string> RimeNameOfFile(std::string_view fileName) {
  using Result = std::variant<std::string, std::string>;
  if (!fileName.ends_with(kDictionarySuffix)) {
    return Result(std::in_place_index<1>,
                  "rime finds a dictionary NAME only as the file NAME.dict.yaml, and '" +
                      std::string(fileName) + "' does not end in .dict.yaml");
  }
  const std::string_view name = fileName.substr(0, fileName.size() - kDictionarySuffix.size());
  if (std::string fault = RimeNameFault(name); !fault.empty()) {
    return Result(std::in_place_index<1>, "the file name '" + std::string(fileName) +
                                              "' gives no dictionary name: " + fault);
  }
  return Result(std::in_place_index<0>, std::string(name));
}

ExportedText ExportRime(const TableContent& content, const ExportOptions& options,
                        ImportReport& report, const std::string& name) {
  const bool withStems = !content.stems.empty();
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted
      << (name.empty() ? Utf8FromUtf16(content.name) : name);
  out << YAML::Key << "version" << YAML::Value << YAML::DoubleQuoted << "1";
  out << YAML::Key << "sort" << YAML::Value << "original";
  out << YAML::Key << "columns" << YAML::Value << YAML::BeginSeq << "text"
      << "code";
  if (withStems) out << "stem";
  out << YAML::EndSeq;
  EmitRules(out, content, options, report);
  out << YAML::EndMap;

  ExportedText result;
  result.text = "# Rime dictionary, written by mbgen\n# encoding: utf-8\n\n---\n";
  result.text += out.c_str();
  result.text += "\n...\n\n";
  std::set<char16_t> stemWritten;
  const auto rimeFault = [](std::u16string_view word) {
    if (word.empty() || word.front() != u'#') return std::string();
    return "the word " + Utf8FromUtf16(word) +
           " begins with #, and rime reads such a line as a comment";
  };
  result.entries = WriteEntryLines(
      content, options, report, rimeFault, [&](const ContentEntry& entry, std::size_t) {
        result.text += Utf8FromUtf16(entry.word);
        result.text += '\t';
        result.text += Utf8FromUtf16(entry.code);
        if (entry.word.size() == 1) {
          const auto stem = content.stems.find(entry.word[0]);
          if (stem != content.stems.end() && stemWritten.insert(entry.word[0]).second) {
            result.text += '\t';
            result.text += Utf8FromUtf16(stem->second);
          }
        }
        result.text += '\n';
      });
  return result;
}

}  // namespace mbgen
