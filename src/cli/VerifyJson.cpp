/*
 * Builds the JSON documents of verify and leaves printing to the caller. ordered_json keeps keys
 * in the order they are inserted, so the order of the assignments is the order of the output.
 */
#include "cli/VerifyJson.h"

namespace mbgen::cli {

using Json = nlohmann::ordered_json;

Json VerifyDocument(const std::string& path, const CodeTableReader& table,
                    const CodeTableVerification& check) {
  Json j;
  j["table"] = path;
  j["sound"] = check.sound();
  // Made an array explicitly, so that a table without problems shows [] and not null.
  Json problems = Json::array();
  for (const CodeTableProblem& problem : check.problems) {
    problems.push_back(Json{{"offset", problem.offset}, {"message", problem.message}});
  }
  j["problems"] = std::move(problems);
  j["unlisted"] = check.unlisted;
  // The facts of the header, for a sound table; null for one that is not.
  const CodeTableHead* h = check.sound() && table.head() ? &*table.head() : nullptr;
  // The keys are present in both cases, so a reader of the document need not test for them.
  j["entries"] = h ? Json(h->EntryCount) : Json(nullptr);
  j["keys"] = h ? Json(h->KeyCount) : Json(nullptr);
  j["maxCodes"] = h ? Json(h->MaxCodes) : Json(nullptr);
  j["rules"] = h ? Json(h->RuleCount) : Json(nullptr);
  j["layout"] = h ? Json(h->smallLayout() ? "small" : "large") : Json(nullptr);
  return j;
}

Json TableErrorDocument(const std::string& path, const std::string& error) {
  return Json{{"table", path}, {"error", error}};
}

}  // namespace mbgen::cli
