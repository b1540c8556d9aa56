#include "cli/VerifyJson.h"

namespace mbgen::cli {

using Json = nlohmann::ordered_json;

Json VerifyDocument(const std::string& path, const CodeTableReader& table,
                    const CodeTableVerification& check) {
  Json j;
  j["table"] = path;
  j["sound"] = check.sound();
  Json problems = Json::array();
  for (const CodeTableProblem& problem : check.problems) {
    problems.push_back(Json{{"offset", problem.offset}, {"message", problem.message}});
  }
  j["problems"] = std::move(problems);
  j["unlisted"] = check.unlisted;
  if (check.sound() && table.head()) {
    const CodeTableHead& h = *table.head();
    j["entries"] = h.EntryCount;
    j["keys"] = h.KeyCount;
    j["maxCodes"] = h.MaxCodes;
    j["rules"] = h.RuleCount;
    j["layout"] = h.smallLayout() ? "small" : "large";
  }
  return j;
}

Json TableErrorDocument(const std::string& path, const std::string& error) {
  return Json{{"table", path}, {"error", error}};
}

}  // namespace mbgen::cli
