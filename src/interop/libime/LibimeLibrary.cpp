/*
 * Runs libime's table dictionary, rule parser and language model behind types that show none of
 * libime's own. Table bytes enter through a stream over the caller's memory, are loaded into a
 * dictionary, and leave as text, as the binary form or as answers about single entries. A failure
 * to load or save becomes an Error, while a refused rule or a missing language model is an
 * ordinary answer.
 */
#include "interop/libime/LibimeLibrary.h"

#include <libime/core/languagemodel.h>
#include <libime/core/lattice.h>
#include <libime/core/userlanguagemodel.h>
#include <libime/table/tablebaseddictionary.h>
#include <libime/table/tablerule.h>

#include <exception>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "base/Error.h"

namespace mbgen {
namespace {

// libime throws what the standard library throws, and its own failures as
// std::invalid_argument or std::ios_base::failure: every one is the same kind of fault
// here, a table libime will not take.
template <typename Call>
auto Guarded(const char* what, Call&& call) {
  try {
    return call();
  } catch (const std::exception& e) {
    throw Error(std::string(what) + ": " + e.what());
  }
}

// A stream that reads a text in place: a table of hundreds of megabytes is not copied into
// a string stream of its own before libime reads it.
class ReadInPlace : public std::streambuf {
 public:
  // Holds no copy, so the text must outlive the buffer. At its end the inherited underflow()
  // reports the end of the file.
  explicit ReadInPlace(std::string_view text) {
    // The get area is only read from.
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }

 protected:
  // The inherited seekoff and seekpos always fail, so without these two overrides tellg and seekg
  // would not work on the stream.
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override {
    if ((which & std::ios_base::in) == 0) return pos_type(off_type(-1));
    // The base is a distance from the start. With 4 of 10 bytes read, "cur" gives 4, so offsets
    // from -4 to 6 are accepted and -2 leads to position 2.
    const off_type base = way == std::ios_base::beg   ? 0
                          : way == std::ios_base::cur ? gptr() - eback()
                                                      : egptr() - eback();
    // Compared this way round, base + offset is not computed until it is known to fit. The
    // position just past the last byte is allowed.
    if (offset < -base || offset > (egptr() - eback()) - base) return pos_type(off_type(-1));
    // The get area is set anew because gbump() takes an int, too small for a move within a very
    // large text.
    setg(eback(), eback() + base + offset, egptr());
    return pos_type(base + offset);
  }
  pos_type seekpos(pos_type at, std::ios_base::openmode which) override {
    return seekoff(off_type(at), std::ios_base::beg, which);
  }
};

}  // namespace

std::string LibimeTextOfBinary(std::string_view bytes) {
  return Guarded("libime cannot read the table", [&] {
    ReadInPlace buffer(bytes);
    std::istream in(&buffer);
    libime::TableBasedDictionary dictionary;
    dictionary.load(in, libime::TableFormat::Binary);
    std::ostringstream out;
    dictionary.save(out, libime::TableFormat::Text);
    // On an rvalue stream, str() moves the string out instead of copying it, which matters for a
    // large table.
    return std::move(out).str();
  });
}

bool LibimeTakesRule(const std::string& rule, unsigned longestCode) {
  try {
    // Constructing the rule is the whole test: the constructor throws for a rule it refuses.
    // ExportLibime asks this rule by rule, so that it can leave out one and still load the rest.
    const libime::TableRule parsed(rule, longestCode);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Defined here and only declared in the header, so that users of LibimeTable need no libime
// headers.
struct LibimeTable::Held {
  libime::TableBasedDictionary dictionary;
};

// The moves and the destructor are defined where Held is complete, as unique_ptr needs that to
// delete it. A table that has been moved from holds null and may only be assigned to or destroyed.
LibimeTable::LibimeTable(std::unique_ptr<Held> held) : held_(std::move(held)) {}
LibimeTable::LibimeTable(LibimeTable&&) noexcept = default;
LibimeTable& LibimeTable::operator=(LibimeTable&&) noexcept = default;
LibimeTable::~LibimeTable() = default;

LibimeTable LibimeTable::FromText(const std::string& text) {
  return Guarded("libime does not take the table", [&] {
    auto held = std::make_unique<Held>();
    ReadInPlace buffer(text);
    std::istream in(&buffer);
    held->dictionary.load(in, libime::TableFormat::Text);
    return LibimeTable(std::move(held));
  });
}

bool LibimeTable::keeps(std::string_view code, std::string_view word) const {
  // The answer is the kind of entry found, so a pair present only as another kind, such as a
  // phrase-building code, does not count as kept.
  return held_->dictionary.wordExists(code, word) == libime::PhraseFlag::None;
}

std::string LibimeTable::phraseCode(std::string_view character) const {
  return Guarded("libime", [&] {
    // The flag asks for the code that phrases are built from; this can differ from the code the
    // character is typed by.
    return held_->dictionary.reverseLookup(character, libime::PhraseFlag::ConstructPhrase);
  });
}

bool LibimeTable::hasRules() const {
  return held_->dictionary.hasRule();
}

std::string LibimeTable::binary() const {
  return Guarded("libime cannot write the table", [&] {
    std::ostringstream out;
    held_->dictionary.save(out, libime::TableFormat::Binary);
    return std::move(out).str();
  });
}

struct LibimeLanguageModel::Held {
  explicit Held(std::shared_ptr<const libime::StaticLanguageModelFile> file)
      : model(std::move(file)) {}
  // Joins the language's fixed model with a user history, which stays empty because nothing here
  // adds to it.
  libime::UserLanguageModel model;
};

LibimeLanguageModel::LibimeLanguageModel(std::unique_ptr<Held> held) : held_(std::move(held)) {}
LibimeLanguageModel::LibimeLanguageModel(LibimeLanguageModel&&) noexcept = default;
LibimeLanguageModel& LibimeLanguageModel::operator=(LibimeLanguageModel&&) noexcept = default;
LibimeLanguageModel::~LibimeLanguageModel() = default;

std::optional<LibimeLanguageModel> LibimeLanguageModel::ForLanguage(const std::string& language) {
  try {
    auto file =
        libime::DefaultLanguageModelResolver::instance().languageModelFileForLanguage(language);
    // A null file and an exception both end as no model, and OrderAsFcitx then warns and keeps the
    // file's order.
    if (!file) return std::nullopt;
    return LibimeLanguageModel(std::make_unique<Held>(std::move(file)));
  } catch (const std::exception&) {
    return std::nullopt;  // no model file for the language, or none libime can read
  }
}

float LibimeLanguageModel::score(std::string_view word) const {
  const libime::WordNode node(word, held_->model.index(word));
  // The call must have a place for the state that follows the word. It is dropped, and each call
  // starts from nullState, so a score does not depend on the words scored before it.
  libime::State out;
  return held_->model.score(held_->model.nullState(), node, out);
}

}  // namespace mbgen
