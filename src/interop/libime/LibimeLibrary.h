#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mbgen {

// The room's edge to libime itself (libIMETable, libIMECore): only this file's code
// calls it, and every exception libime throws becomes an Error here.

// The text of a fcitx5 table in libime's binary form, as libime writes it
// (libime_tabledict -d). Only bytes that LibimeBinaryFault passed may come here.
// Throws Error when libime refuses them.
std::string LibimeTextOfBinary(std::string_view bytes);

// Whether libime takes the rule line ("e2=p11+p12+p21+p22") in a table whose longest code
// is `longestCode`; libime refuses the whole table for one rule it does not take.
bool LibimeTakesRule(const std::string& rule, unsigned longestCode);

// A table as libime keeps it after reading its text (libime_tabledict): what it holds,
// and its binary form.
class LibimeTable {
 public:
  // Throws Error when libime refuses the text (no key, a special character that is a
  // key, no [Data]).
  static LibimeTable FromText(const std::string& text);
  LibimeTable(LibimeTable&&) noexcept;
  LibimeTable& operator=(LibimeTable&&) noexcept;
  ~LibimeTable();

  // Whether libime keeps the entry (the code and the word as UTF-8).
  bool keeps(std::string_view code, std::string_view word) const;
  // The code libime builds phrases from for the character (empty for none).
  std::string phraseCode(std::string_view character) const;
  bool hasRules() const;
  // The binary form, NAME.main.dict.
  std::string binary() const;

 private:
  struct Held;
  explicit LibimeTable(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

// libime's language model for a language (zh_CN), as fcitx5's table engine uses it
// before the user has typed anything (an empty history).
class LibimeLanguageModel {
 public:
  // None when libime has no model for the language (libime-data-language-model gives
  // zh_CN's).
  static std::optional<LibimeLanguageModel> ForLanguage(const std::string& language);
  LibimeLanguageModel(LibimeLanguageModel&&) noexcept;
  LibimeLanguageModel& operator=(LibimeLanguageModel&&) noexcept;
  ~LibimeLanguageModel();

  // The score libime's table engine ranks a one-word candidate by, at the start of a
  // sentence with nothing typed before: higher first.
  float score(std::string_view word) const;

 private:
  struct Held;
  explicit LibimeLanguageModel(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

}  // namespace mbgen
