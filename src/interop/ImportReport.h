#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/MessageLimit.h"
#include "interop/ForeignTable.h"

namespace mbgen {

// What an import leaves out, by kind. Each is counted; the first few of each kind are
// named with their line.
enum class Loss {
  BadLine,            // a line that is no record of its format
  NoWord,             // a record without a word
  NoCode,             // a record without a code
  WordBreaks,         // the word holds a unit from ' to { or a blank, where a source word ends
  WordTooLong,        // the word is longer than the 15 units a source word keeps
  CodeNotKey,         // the code holds a character that is no key of our format
  CodeTooLong,        // the code is longer than 12
  Repeated,           // the same word with the same code again
  StemNotKey,         // a phrase-building code that is not a code of the table's keys
  StemNoSlot,         // a phrase-building code of a character that holds none in our format
  StemNoEntry,        // a phrase-building code of a character the table has no entry for
  StemSecond,         // a second, different phrase-building code of one character
  SpecialEntry,       // an entry of another kind (a pinyin or prompt entry of libime)
  ControlCharacter,   // the word holds a control character (NUL, ESC, ...)
  NotKeptByPeer,      // an entry the other framework would not keep (libime drops a noncharacter)
  StemNotKeptByPeer,  // a phrase-building code the other framework would not keep
  Count,              // no kind: how many there are, for what is kept of each kind
};
inline constexpr std::size_t kLossKinds = static_cast<std::size_t>(Loss::Count);

// A record left out, for the list of them all (import --dropped): its texts as read.
struct DroppedRecord {
  Origin origin;
  std::string word;  // UTF-8; empty when the record gives none
  std::string code;
  std::string reason;
  Loss kind = Loss::BadLine;
};

// What a user can do about a note or an error of an import: named here, worded by the
// face (the option of the command line that does it) after the text.
enum class ImportFix {
  None,
  ChooseWildcard,  // a wildcard key was chosen: the user may choose another
  GiveWildcard,    // no key is free for the wildcard: the user must give one
  NameVocabulary,  // the preset vocabulary was not found: the user may name its file
};

// One message for the user: INPUT:LINE: warning: text, then the fix in the face's words.
struct ImportNote {
  Origin origin;
  std::string text;
  ImportFix fix = ImportFix::None;
};

// An import that cannot go on, with what the user can do about it.
class ForeignImportError : public Error {
 public:
  ForeignImportError(const std::string& message, ImportFix fix) : Error(message), fix_(fix) {}
  ImportFix fix() const { return fix_; }

 private:
  ImportFix fix_;
};

// The messages of one import, in the order they arose.
class ImportReport {
 public:
  explicit ImportReport(std::size_t namedPerKind = kNamedPerKind)
      : namedPerKind_(namedPerKind), warnings_(namedPerKind) {}

  // A record left out: counted, named while its kind has fewer than namedPerKind, and
  // listed with its word and code when every loss is kept.
  void leaveOut(Loss kind, const Origin& where, const std::string& text, std::string_view word = {},
                std::string_view code = {});
  // The same with the text made only when it is named or listed: most records of a large
  // table are only counted.
  template <typename MakeText>
  void leaveOutWith(Loss kind, const Origin& where, MakeText&& makeText, std::string_view word = {},
                    std::string_view code = {}) {
    std::size_t& count = counts_[static_cast<std::size_t>(kind)];
    if (count < namedPerKind_ || keepEvery_) {
      std::string text = makeText();
      if (keepEvery_) {
        dropped_.push_back({where, std::string(word), std::string(code), text, kind});
      }
      if (count < namedPerKind_) notes_.push_back({where, std::move(text)});
    }
    ++count;
  }
  // From now on every record left out is listed, not only counted.
  void keepEveryLoss() { keepEvery_ = true; }
  const std::vector<DroppedRecord>& dropped() const { return dropped_; }
  // Something the user should know that is not a record left out (a rule that cannot be
  // said, a name written otherwise). Each place that warns is a kind of its own: its first
  // namedPerKind warnings are named, the rest only counted (a hostile file may hold a
  // million rules that cannot be said).
  // (The place is the caller's file and line, as the compiler gives them.)
  void warn(const Origin& where, const std::string& text, const char* siteFile = __builtin_FILE(),
            unsigned siteLine = __builtin_LINE()) {
    warn(where, text, ImportFix::None, siteFile, siteLine);
  }
  void warn(const Origin& where, const std::string& text, ImportFix fix,
            const char* siteFile = __builtin_FILE(), unsigned siteLine = __builtin_LINE());

  // The named messages, then one line for each kind of warning with more than were named.
  std::vector<ImportNote> notes() const;
  std::size_t count(Loss kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  std::size_t leftOut() const;  // all records left out, of every kind

  // One line: "N entries written; left out: 3 codes longer than 12 (2 named), ...".
  std::string summary(std::size_t entriesWritten) const;

 private:
  std::size_t namedPerKind_;
  std::array<std::size_t, kLossKinds> counts_{};
  std::vector<ImportNote> notes_;
  bool keepEvery_ = false;
  std::vector<DroppedRecord> dropped_;
  MessageLimit warnings_;
};

}  // namespace mbgen
