/*
 * Gathers the answers of a lookup in one JSON object whose keys keep the order in which they were
 * put in. The constructor lays down both arrays empty, so they are present even when no code or no
 * character was asked; each later call appends one element.
 */
#include "cli/LookupJson.h"

#include "base/Printable.h"

namespace mbgen::cli {

using Json = nlohmann::ordered_json;

LookupDocument::LookupDocument(const std::string& table, bool prefix) {
  document_["table"] = table;
  document_["prefix"] = prefix;
  document_["codes"] = Json::array();
  document_["characters"] = Json::array();
}

void LookupDocument::addCode(const std::string& code, const std::vector<CodeTableEntry>& found) {
  Json entries = Json::array();
  for (const CodeTableEntry& entry : found) {
    entries.push_back(Json{{"word", Utf8ShowingSurrogates(entry.word)},
                           {"code", Utf8ShowingSurrogates(entry.code)},
                           {"offset", entry.offset}});
  }
  document_["codes"].push_back(Json{{"code", code}, {"entries", std::move(entries)}});
}

void LookupDocument::addCharacter(const std::string& character,
                                  const std::optional<std::u16string>& code,
                                  const std::string& problem) {
  Json j{{"character", character}};
  // No slot and an empty stored code both become null here; only the text of `problem` tells them
  // apart.
  j["formationCode"] = code && !code->empty() ? Json(Utf8ShowingSurrogates(*code)) : Json(nullptr);
  j["problem"] = problem.empty() ? Json(nullptr) : Json(problem);
  document_["characters"].push_back(std::move(j));
}

}  // namespace mbgen::cli
