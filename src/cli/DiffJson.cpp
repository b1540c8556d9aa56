/*
 * Writes a TableDiff as one JSON document on standard output without building it whole in memory.
 * WriteDiffJson drives a StreamedDocument, which buffers fields and arrays and flushes between
 * records. The numerous records are written straight into that buffer by Record, while smaller
 * values are made with nlohmann and re-indented by Append. Both ways must give the same layout,
 * that of dump(2), so indents and escapes here have to agree. finish has to come last, since it
 * closes the document and sends the rest.
 */
#include "cli/DiffJson.h"

#include <charconv>
#include <cstdio>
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

// Starting from array() makes an empty list come out as [] and not as null; Characters does the
// same.
Json Texts(const std::vector<std::u16string>& texts) {
  Json all = Json::array();
  for (const std::u16string& t : texts) all.push_back(Text(t));
  return all;
}

// Each character becomes a string of its own, passed through UTF-16 so that Text treats it like
// any other text of a table.
Json Characters(const std::vector<char32_t>& characters) {
  Json all = Json::array();
  for (const char32_t c : characters) {
    std::u16string units;
    AppendCodePoint(units, c);
    all.push_back(Text(units));
  }
  return all;
}

// A figure's text as a number: a count, a fraction, or null for "-" (read in no locale).
Json FigureNumber(const std::string& text) {
  const char* end = text.data() + text.size();
  if (text.find('.') != std::string::npos) {
    double x = 0;
    const auto [at, error] = std::from_chars(text.data(), end, x);
    // The number must take up the whole text: "12" gives 12, while "12x" gives null, as does "-",
    // which has no digits.
    if (error != std::errc() || at != end) return nullptr;
    return x;
  }
  std::uint64_t n = 0;
  const auto [at, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc() || at != end) return nullptr;
  return n;
}

// A string as nlohmann's dump writes it (no escape but for the quote, the backslash and
// the controls): of valid UTF-8, as Utf8ShowingSurrogates gives every text of a table.
void AppendString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// One record of an array of the document, written straight as dump(2) writes it at the
// depth of an array's records: the many records of a large diff make no JSON value each.
class Record {
 public:
  // The constructor opens the object and the destructor closes it, so a record is complete only
  // when it goes out of scope. `depth` is the column of its braces; keys stand 2 further in and
  // the items of a list 4 further.
  explicit Record(std::string& out, std::size_t depth = 4) : out_(out), depth_(depth) {
    out_ += '{';
  }
  ~Record() {
    out_ += '\n';
    out_.append(depth_, ' ');
    out_ += '}';
  }
  void text(const char* name, std::u16string_view value) {
    key(name);
    AppendString(out_, Utf8ShowingSurrogates(value));
  }
  template <typename Texts>
  void texts(const char* name, const Texts& values) {
    key(name);
    // dump writes an empty array on one line, so it must not go through the line breaks below.
    if (values.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const std::u16string_view v : values) {
      out_ += first ? "\n" : ",\n";
      first = false;
      out_.append(depth_ + 4, ' ');
      AppendString(out_, Utf8ShowingSurrogates(v));
    }
    out_ += '\n';
    out_.append(depth_ + 2, ' ');
    out_ += ']';
  }
  void number(const char* name, std::uint64_t value) {
    key(name);
    out_ += std::to_string(value);
  }
  void flag(const char* name, bool value) {
    key(name);
    out_ += value ? "true" : "false";
  }
  void moves(const char* name, const std::vector<MovedWord>& moved) {
    key(name);
    if (moved.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const MovedWord& m : moved) {
      out_ += first ? "\n" : ",\n";
      first = false;
      out_.append(depth_ + 4, ' ');
      // Closed at the end of each turn of the loop, so its brace is written before the next comma.
      // At the default depth of 4 this object's braces stand at column 8 and its keys at 10.
      Record move(out_, depth_ + 4);
      move.text("word", m.word);
      move.number("old", m.oldPosition);
      move.number("new", m.newPosition);
    }
    out_ += '\n';
    out_.append(depth_ + 2, ' ');
    out_ += ']';
  }

 private:
  // Puts the comma before each key but the first, so that no one needs to know which key is last.
  // The name is not escaped and must be plain text without quotes or backslashes.
  void key(const char* name) {
    out_ += keys_++ == 0 ? "\n" : ",\n";
    out_.append(depth_ + 2, ' ');
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  // Refers to the document's buffer, which must not be flushed while a record is open;
  // StreamedDocument::array flushes only after the record's maker has returned.
  std::string& out_;
  std::size_t depth_;
  std::size_t keys_ = 0;
};

// The reorderings as a range whose records are made one at a time.
struct ReorderingList {
  // Only a reference: the diff must outlive this list.
  const Reorderings& all;

  struct Iterator {
    const Reorderings* all;
    std::size_t k;
    // Returns by value, so each reordering is made when the loop reaches it and dropped after its
    // record is written.
    Reordering operator*() const { return (*all)[k]; }
    Iterator& operator++() {
      ++k;
      return *this;
    }
    // Comparing the index is enough, as both ends of a loop come from the same list.
    bool operator!=(const Iterator& other) const { return k != other.k; }
  };
  bool empty() const { return all.empty(); }
  Iterator begin() const { return {&all, 0}; }
  Iterator end() const { return {&all, all.size()}; }
};

// The document in the form nlohmann's dump(2) gives it, written a field and a record at a
// time: a value's lines indented to where it stands.
class StreamedDocument {
 public:
  StreamedDocument() { out_ = "{"; }

  void field(const char* name, const Json& value) {
    key(name);
    Append(value, 2, out_);
  }
  // An array of the records `each` makes of `items`: each(item, out) appends one.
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
      each(item, out_);
      // Checked between records, so the buffer can pass the limit by the length of one record, and
      // no record is open when it is emptied.
      if (out_.size() > kChunk) flush();
    }
    out_ += "\n  ]";
  }
  // A value made with nlohmann, at the depth of an array's records.
  static void AppendRecord(const Json& value, std::string& out) { Append(value, 4, out); }

  // Call once, after the last field: up to a whole chunk may still be waiting in the buffer. False
  // means that standard output could not be written.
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
  // dump indents as if the value stood at column 0, so the margin is added after each line break.
  // A line break inside a string is escaped by dump, so the ones found here are layout only. With
  // `replace`, bytes that are not valid UTF-8, as a path may hold, become U+FFFD instead of
  // raising an exception.
  static void Append(const Json& value, std::size_t indent, std::string& out) {
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string margin(indent, ' ');
    for (const char c : text) {
      out += c;
      if (c == '\n') out += margin;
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

// Fields come out in the order of the calls. Those left out when they have nothing to tell, such
// as "formation" or "charsets", must be read as empty when absent.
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
  // Added only when not zero, unlike the five counts above, so a reader has to take a missing one
  // as 0.
  if (!diff.formation.empty()) counts["formation"] = diff.formation.size();
  if (diff.leftOut() != 0) counts["leftOut"] = diff.leftOut();
  document.field("counts", counts);
  if (diff.uncompared.older != 0 || diff.uncompared.newer != 0) {
    document.field("uncompared", {{"old", diff.uncompared.older},
                                  {"new", diff.uncompared.newer},
                                  {"differ", diff.uncompared.differ}});
  }
  // The lists are left out for --stat, but the figures further down are written either way.
  if (!countsOnly) {
    auto words = [](const WordCodes& w, std::string& out) {
      Record item(out);
      item.text("word", w.word);
      item.texts("codes", w.codes);
      // Present only when true, which spares a line in each ordinary record.
      if (w.leftOut) item.flag("leftOut", true);
    };
    document.array("added", diff.added, words);
    document.array("removed", diff.removed, words);
    document.array("changed", diff.changed, [](const CodeChange& c, std::string& out) {
      Record item(out);
      item.text("word", c.word);
      item.texts("old", c.oldCodes);
      item.texts("new", c.newCodes);
      if (c.leftOut) item.flag("leftOut", true);
    });
    document.array("reordered", ReorderingList{diff.reordered},
                   [](const Reordering& r, std::string& out) {
                     Record item(out);
                     item.text("code", r.code);
                     item.texts("old", r.oldOrder);
                     item.texts("new", r.newOrder);
                     item.moves("moved", r.moved);
                     item.flag("firstChanged", r.firstChanged);
                   });
    document.array(
        "description", diff.description, [](const DescriptionChange& d, std::string& out) {
          StreamedDocument::AppendRecord(
              {{"field", d.field}, {"old", Texts(d.oldValue)}, {"new", Texts(d.newValue)}}, out);
        });
    if (!diff.formation.empty()) {
      document.array("formation", diff.formation, [](const FormationChange& f, std::string& out) {
        Record item(out);
        item.text("character", f.character);
        item.texts("old", f.oldCodes);
        item.texts("new", f.newCodes);
        if (f.leftOut) item.flag("leftOut", true);
      });
    }
    // Sets without a change are dropped before the array is begun, so that the field itself can be
    // left out when none remains. The pointers lead into `diff`, which outlives the document.
    std::vector<const CharsetChange*> sets;
    for (const CharsetChange& set : diff.charsets) {
      if (!set.empty()) sets.push_back(&set);
    }
    if (!sets.empty()) {
      document.array("charsets", sets, [](const CharsetChange* set, std::string& out) {
        StreamedDocument::AppendRecord(Json{{"name", set->name},
                                            {"duplicatesGained", Characters(set->duplicatesGained)},
                                            {"duplicatesLost", Characters(set->duplicatesLost)},
                                            {"groupsGained", Texts(set->groupsGained)},
                                            {"groupsLost", Texts(set->groupsLost)},
                                            {"notFirstGained", Characters(set->notFirstGained)},
                                            {"notFirstLost", Characters(set->notFirstLost)}},
                                       out);
      });
    }
  }
  if (!figures.empty()) {
    std::vector<const FigureRow*> rows;
    for (const FigureRow& row : figures) {
      // Headings carry no figure, and a row must have both values since index 0 and 1 are read
      // below.
      if (!row.heading && row.values.size() == 2) rows.push_back(&row);
    }
    document.array("figures", rows, [](const FigureRow* row, std::string& out) {
      // Uses the row's key, where the text output uses its label.
      StreamedDocument::AppendRecord(Json{{"figure", row->key},
                                          {"old", FigureNumber(row->values[0])},
                                          {"new", FigureNumber(row->values[1])}},
                                     out);
    });
  }
  return document.finish();
}

}  // namespace mbgen::cli
