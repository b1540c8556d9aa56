#include "cli/DiffJson.h"

#include "base/Printable.h"

namespace mbgen::cli {

using Json = nlohmann::ordered_json;

namespace {

Json Texts(const std::vector<std::u16string>& texts) {
  Json all = Json::array();
  for (const std::u16string& t : texts) all.push_back(Utf8ShowingSurrogates(t));
  return all;
}

}  // namespace

Json DiffDocument(const std::string& oldPath, const std::string& newPath, const TableDiff& diff,
                  bool countsOnly) {
  Json document{{"old", oldPath},
                {"new", newPath},
                {"same", diff.same()},
                {"counts",
                 {{"added", diff.added.size()},
                  {"removed", diff.removed.size()},
                  {"changed", diff.changed.size()},
                  {"reordered", diff.reordered.size()},
                  {"description", diff.description.size()}}}};
  if (countsOnly) return document;
  auto words = [](const std::vector<WordCodes>& list) {
    Json all = Json::array();
    for (const WordCodes& w : list) {
      all.push_back({{"word", Utf8ShowingSurrogates(w.word)}, {"codes", Texts(w.codes)}});
    }
    return all;
  };
  document["added"] = words(diff.added);
  document["removed"] = words(diff.removed);
  Json changed = Json::array();
  for (const CodeChange& c : diff.changed) {
    changed.push_back({{"word", Utf8ShowingSurrogates(c.word)},
                       {"old", Texts(c.oldCodes)},
                       {"new", Texts(c.newCodes)}});
  }
  document["changed"] = changed;
  Json reordered = Json::array();
  for (const Reordering& r : diff.reordered) {
    reordered.push_back({{"code", Utf8ShowingSurrogates(r.code)},
                         {"old", Texts(r.oldOrder)},
                         {"new", Texts(r.newOrder)}});
  }
  document["reordered"] = reordered;
  Json description = Json::array();
  for (const DescriptionChange& d : diff.description) {
    description.push_back(
        {{"field", d.field}, {"old", Texts(d.oldValue)}, {"new", Texts(d.newValue)}});
  }
  document["description"] = description;
  return document;
}

}  // namespace mbgen::cli
