#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "base/Utf16.h"
#include "format/Limits.h"

// The grammar of the lines of a text block: how a line splits into word, code and second
// code. The scanner files what it reads; the lint and the dump look at it.
namespace mbgen {

inline constexpr char16_t kSpace = 0x0020;
inline constexpr std::size_t kShortLimit = 15;  // ordinary units join a word or code below this

constexpr bool IsCodeUnit(char16_t u) {
  return u >= 0x27 && u <= 0x7B;
}

// A text of a line that counts every unit but keeps at most 65536 of them, so that a
// giant line (a source with LF-only line ends) cannot exhaust memory before it is refused.
// The buffer is allocated once, so an append is a store and a count.
class LineText {
 public:
  LineText() : units_(layout::kMaxStoredUnits + 1) {}
  void clear() { length_ = 0; }
  void append(char16_t u) {
    if (length_ <= layout::kMaxStoredUnits) units_[length_] = u;
    ++length_;
  }
  void assign(char16_t u) {
    units_[0] = u;
    length_ = 1;
  }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char16_t operator[](std::size_t i) const { return units_[i]; }
  std::u16string_view view() const {
    return {units_.data(), std::min<std::size_t>(length_, layout::kMaxStoredUnits + 1)};
  }

 private:
  std::vector<char16_t> units_;
  std::size_t length_ = 0;
};

// One line of the text block as the scanner reads it, for tools that look at a source
// line by line. The views hold at most 65536 units and last until the next line is read.
struct EntryLine {
  std::size_t number = 0;       // line of the file, from 1, counting the description
  std::size_t begin = 0;        // the unit at which the line begins
  std::size_t end = 0;          // the unit after it: after its CR LF, or where the data ends
  bool endedByLineEnd = false;  // a CR LF ended it
  std::u16string_view word, code, secondCode;
  std::size_t wordLength = 0;  // the whole lengths, also past 65536 units
  std::size_t codeLength = 0;
  bool codeBegun = false;
  bool spaceSeen = false;
  bool wordCut = false;  // units were dropped because the word already held 15
  bool codeCut = false;  // the same for the code
};

// The grammar of an entry line: reads one line from p on into word, code and second
// code. `stop` is asked before every ordinary read; when it answers true the line ends
// there and stopped() tells so.
class LineReader {
 public:
  template <typename Stop>
  void read(std::u16string_view units, std::size_t& position, Stop&& stop) {
    std::size_t p = position;  // a local position the appends cannot alias
    readFrom(units, p, stop);
    position = p;
  }

  template <typename Stop>
  void readFrom(std::u16string_view units, std::size_t& p, Stop& stop) {
    word_.clear();
    code_.clear();
    second_.clear();
    codeBegun_ = false;
    spaceSeen_ = false;
    wordCut_ = false;
    codeCut_ = false;
    stopped_ = false;
    endedByLineEnd_ = false;
    const std::size_t length = units.size();
    for (;;) {
      if (stop()) {
        stopped_ = true;
        return;
      }
      if (length < p + 2) return;
      const char16_t u = units[p++];
      LineText& target = spaceSeen_ ? second_ : (codeBegun_ ? code_ : word_);
      if (u == kCR) {
        const char16_t next = units[p++];  // exists: two units remained before the CR
        if (next == kLF) {
          endedByLineEnd_ = true;
          return;
        }
        target.append(kCR);
        target.append(next);
      } else if (spaceSeen_) {
        second_.append(u);
      } else if (IsCodeUnit(u)) {
        if (codeBegun_) {
          code_.append(u);
        } else {
          code_.assign(u);
          codeBegun_ = true;
        }
      } else if (u == kSpace) {
        spaceSeen_ = true;
      } else if (target.size() < kShortLimit) {
        target.append(u);
      } else {
        (codeBegun_ ? codeCut_ : wordCut_) = true;
      }
    }
  }

  const LineText& word() const { return word_; }
  const LineText& code() const { return code_; }
  const LineText& second() const { return second_; }
  bool codeBegun() const { return codeBegun_; }
  bool spaceSeen() const { return spaceSeen_; }
  bool stopped() const { return stopped_; }
  bool wordCut() const { return wordCut_; }
  bool codeCut() const { return codeCut_; }
  bool endedByLineEnd() const { return endedByLineEnd_; }

  // The line as a tool sees it.
  EntryLine view(std::size_t number, std::size_t begin, std::size_t end) const {
    EntryLine line;
    line.number = number;
    line.begin = begin;
    line.end = end;
    line.endedByLineEnd = endedByLineEnd_;
    line.word = word_.view();
    line.code = code_.view();
    line.secondCode = second_.view();
    line.wordLength = word_.size();
    line.codeLength = code_.size();
    line.codeBegun = codeBegun_;
    line.spaceSeen = spaceSeen_;
    line.wordCut = wordCut_;
    line.codeCut = codeCut_;
    return line;
  }

 private:
  LineText word_, code_, second_;
  bool codeBegun_ = false;
  bool spaceSeen_ = false;
  bool wordCut_ = false;
  bool codeCut_ = false;
  bool stopped_ = false;
  bool endedByLineEnd_ = false;
};

// The line number (from 1) of the line that begins at unit `position`, counting lines
// as the reader does: CR LF ends a line, a CR and the unit after it belong to the line.
std::size_t LineNumberAt(std::u16string_view units, std::size_t position);

// Reads the lines of the text block from unit `start` on exactly as ScanTextBlock does
// and hands each to `visit`, filing nothing; stops at the end of the data or when
// `visit` returns false.
void ReadEntryLines(std::u16string_view units, std::size_t start,
                    const std::function<bool(const EntryLine&)>& visit);
// The same, the line that begins at `start` numbered `firstLine`: a piece of the text
// block read on its own (units cut after the piece's last CR LF) is numbered from where
// the pieces before it end, not counted again from the start of the file.
void ReadEntryLines(std::u16string_view units, std::size_t start, std::size_t firstLine,
                    const std::function<bool(const EntryLine&)>& visit);

}  // namespace mbgen
