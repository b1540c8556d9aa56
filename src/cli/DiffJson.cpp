#include "cli/DiffJson.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "base/Printable.h"
#include "base/Utf16.h"
#include "cli/StandardStreams.h"

namespace mbgen::cli {

using Json = nlohmann::ordered_json;

namespace {

Json Text(std::u16string_view text) {
  return Utf8ShowingSurrogates(text);
}

template <typename Texts>
Json TextArray(const Texts& texts) {
  Json all = Json::array();
  for (const std::u16string_view t : texts) all.push_back(Text(t));
  return all;
}

Json Texts(const std::vector<std::u16string>& texts) {
  return TextArray(texts);
}

Json Texts(const std::vector<std::u16string_view>& texts) {
  return TextArray(texts);
}

Json Characters(const std::vector<char32_t>& characters) {
  Json all = Json::array();
  for (const char32_t c : characters) {
    std::u16string units;
    AppendCodePoint(units, c);
    all.push_back(Text(units));
  }
  return all;
}

// A figure's text as a number: a count, a fraction, or null for "-".
Json FigureNumber(const std::string& text) {
  if (text.find('.') != std::string::npos) return std::stod(text);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return nullptr;
  return n;
}

// The document in the form nlohmann's dump(2) gives it, written a field and a record at a
// time: a value's lines indented to where it stands.
class StreamedDocument {
 public:
  StreamedDocument() { out_ = "{"; }

  void field(const char* name, const Json& value) {
    key(name);
    append(value, 2);
  }
  // An array of the records `each` makes of `items`.
  template <typename Items, typename Make>
  void array(const char* name, const Items& items, Make each) {
    key(name);
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[";
    bool first = true;
    for (const auto& item : items) {
      out_ += first ? "\n    " : ",\n    ";
      first = false;
      append(each(item), 4);
      if (out_.size() > kChunk) flush();
    }
    out_ += "\n  ]";
  }
  bool finish() {
    out_ += "\n}\n";
    flush();
    return FlushStandardOutput();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;

  void key(const char* name) {
    out_ += fields_++ == 0 ? "\n  " : ",\n  ";
    out_ += Json(name).dump();
    out_ += ": ";
  }
  void append(const Json& value, std::size_t indent) {
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string margin(indent, ' ');
    for (const char c : text) {
      out_ += c;
      if (c == '\n') out_ += margin;
    }
  }
  void flush() {
    // On a terminal what PrintableLines escapes can stand only inside a string, where
    // \uXXXX means the same.
    WriteTextToStandardOutput(out_);
    out_.clear();
  }

  std::string out_;
  std::size_t fields_ = 0;
};

}  // namespace

bool WriteDiffJson(const std::string& oldPath, const std::string& newPath, const TableDiff& diff,
                   bool countsOnly, const std::vector<FigureRow>& figures) {
  StreamedDocument document;
  document.field("old", oldPath);
  document.field("new", newPath);
  document.field("same", diff.same());
  Json counts{{"added", diff.added.size()},
              {"removed", diff.removed.size()},
              {"changed", diff.changed.size()},
              {"reordered", diff.reordered.size()},
              {"description", diff.description.size()}};
  if (!diff.formation.empty()) counts["formation"] = diff.formation.size();
  if (diff.leftOut() != 0) counts["leftOut"] = diff.leftOut();
  document.field("counts", counts);
  if (diff.uncompared.older != 0 || diff.uncompared.newer != 0) {
    document.field("uncompared", {{"old", diff.uncompared.older},
                                  {"new", diff.uncompared.newer},
                                  {"differ", diff.uncompared.differ}});
  }
  if (!countsOnly) {
    auto words = [](const WordCodes& w) {
      Json item{{"word", Text(w.word)}, {"codes", Texts(w.codes)}};
      if (w.leftOut) item["leftOut"] = true;
      return item;
    };
    document.array("added", diff.added, words);
    document.array("removed", diff.removed, words);
    document.array("changed", diff.changed, [](const CodeChange& c) {
      Json item{{"word", Text(c.word)}, {"old", Texts(c.oldCodes)}, {"new", Texts(c.newCodes)}};
      if (c.leftOut) item["leftOut"] = true;
      return item;
    });
    document.array("reordered", diff.reordered, [](const Reordering& r) {
      Json moved = Json::array();
      for (const MovedWord& m : r.moved) {
        moved.push_back({{"word", Text(m.word)}, {"old", m.oldPosition}, {"new", m.newPosition}});
      }
      return Json{{"code", Text(r.code)},
                  {"old", Texts(r.oldOrder)},
                  {"new", Texts(r.newOrder)},
                  {"moved", moved},
                  {"firstChanged", r.firstChanged}};
    });
    document.array("description", diff.description, [](const DescriptionChange& d) {
      return Json{{"field", d.field}, {"old", Texts(d.oldValue)}, {"new", Texts(d.newValue)}};
    });
    if (!diff.formation.empty()) {
      document.array("formation", diff.formation, [](const FormationChange& f) {
        Json item{
            {"character", Text(f.character)}, {"old", Texts(f.oldCodes)}, {"new", Texts(f.newCodes)}};
        if (f.leftOut) item["leftOut"] = true;
        return item;
      });
    }
    std::vector<const CharsetChange*> sets;
    for (const CharsetChange& set : diff.charsets) {
      if (!set.empty()) sets.push_back(&set);
    }
    if (!sets.empty()) {
      document.array("charsets", sets, [](const CharsetChange* set) {
        return Json{{"name", set->name},
                    {"duplicatesGained", Characters(set->duplicatesGained)},
                    {"duplicatesLost", Characters(set->duplicatesLost)},
                    {"groupsGained", Texts(set->groupsGained)},
                    {"groupsLost", Texts(set->groupsLost)},
                    {"notFirstGained", Characters(set->notFirstGained)},
                    {"notFirstLost", Characters(set->notFirstLost)}};
      });
    }
  }
  if (!figures.empty()) {
    std::vector<const FigureRow*> rows;
    for (const FigureRow& row : figures) {
      if (!row.heading && row.values.size() == 2) rows.push_back(&row);
    }
    document.array("figures", rows, [](const FigureRow* row) {
      return Json{{"figure", row->key},
                  {"old", FigureNumber(row->values[0])},
                  {"new", FigureNumber(row->values[1])}};
    });
  }
  return document.finish();
}

}  // namespace mbgen::cli
