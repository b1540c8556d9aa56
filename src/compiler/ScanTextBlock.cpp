#include "compiler/ScanTextBlock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "compiler/FinishIndex.h"
#include "output/CodeTableLayout.h"
#include "source/Error.h"

namespace mbgen {
namespace {

constexpr char16_t kCR = 0x000D;
constexpr char16_t kLF = 0x000A;
constexpr char16_t kSpace = 0x0020;
constexpr std::size_t kShortLimit = 15;           // ordinary units join a word or code below this
constexpr std::size_t kMaxStoredLength = 0xFFFF;  // lengths are stored in 16 bits

bool IsCodeUnit(char16_t u) {
  return u >= 0x27 && u <= 0x7B;
}

// A text of a line that counts every unit but keeps at most 65536 of them, so that a
// giant line (a source with LF-only line ends) cannot exhaust memory before it is refused.
// The buffer is allocated once, so an append is a store and a count.
class LineText {
 public:
  LineText() : units_(kMaxStoredLength + 1) {}
  void clear() { length_ = 0; }
  void append(char16_t u) {
    if (length_ <= kMaxStoredLength) units_[length_] = u;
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
    return {units_.data(), std::min(length_, kMaxStoredLength + 1)};
  }

 private:
  std::vector<char16_t> units_;
  std::size_t length_ = 0;
};

// The line number (from 1) of the line that begins at unit `position`, counting lines
// as the reader does: CR LF ends a line, a CR and the unit after it belong to the line.
std::size_t LineNumberAt(std::u16string_view units, std::size_t position) {
  std::size_t line = 1;
  std::size_t p = 1;
  while (p < position && p < units.size()) {
    if (units[p] == kCR && p + 1 < units.size()) {
      if (units[p + 1] == kLF) ++line;
      p += 2;
    } else {
      ++p;
    }
  }
  return line;
}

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

class Scanner {
 public:
  Scanner(std::u16string_view units, TSourceSettings& settings, Tmbstruct& model,
          ConversionHost& host)
      : units_(units), settings_(settings), model_(model), host_(host) {}

  ScanResult run() {
    ScanResult result;
    const std::size_t length = units_.size();
    if (settings_.TextStart < 0) throw Error("the start of the text block is not valid");
    std::size_t p = static_cast<std::size_t>(settings_.TextStart);
    std::size_t line = LineNumberAt(units_, p);
    ReserveBuckets(p < length ? length - p : 0);
    for (;; ++line) {
      if (length < p + 2) break;
      if (host_.terminated()) {
        result.end = ScanResult::End::Terminated;
        break;
      }
      readLine(p);
      if (terminatedInLine_) result.end = ScanResult::End::Terminated;
      if (!fileLine(line, result)) break;
      if (terminatedInLine_) break;
    }
    settings_.TextStart = static_cast<std::int32_t>(std::min<std::size_t>(p, INT32_MAX));
    FinishIndex(model_);
    return result;
  }

 private:
  // Gives every bucket room for twice its share of the text block, so that the buckets
  // of a large source rarely move while they fill. Room that is never used costs address
  // space only, not memory.
  void ReserveBuckets(std::size_t textUnits) {
    const std::size_t buckets = model_.BucketData.size();
    if (buckets <= 1 || textUnits < (1u << 16)) return;
    const std::size_t share = 2 * textUnits / (buckets - 1);
    for (std::size_t b = 0; b < buckets; ++b) model_.BucketData[b].reserve(share);
    // An entry line takes about eight units.
    if (model_.PendingList) model_.PendingList->bucketOfEntry.reserve(textUnits / 4);
  }

  // Reads one line from p on into word, code and second code.
  void readLine(std::size_t& p) {
    reader_.read(units_, p, [this] { return host_.terminated(); });
    terminatedInLine_ = reader_.stopped();
  }

  // Files the line just read. Returns false when scanning must end (a key error).
  bool fileLine(std::size_t line, ScanResult& result) {
    const LineText& word = reader_.word();
    const LineText& code = reader_.code();
    if (!reader_.codeBegun() || word.empty() || code.empty()) return true;  // dropped silently
    const std::uint32_t K = model_.KeyCount;
    const std::uint32_t first = layout::KeyIndexOf(settings_.KeyIndexMap, code[0]);
    // A second unit that is not a key (啡 among them, whatever its low byte) leaves the
    // entry without a second key: it goes to bucket (first, 0).
    const std::uint32_t second =
        code.size() > 1 ? layout::KeyIndexOf(settings_.KeyIndexMap, code[1]) : 0;
    if (first == 0 || first > K || second > K) {
      std::u16string message(word.view());
      message += code.view();
      message += (first == 0 || first > K) ? kKeyError1 : kKeyError2;
      host_.showMessage(message);
      result.end = ScanResult::End::KeyError;
      result.keyErrorMessage = std::move(message);
      result.keyErrorLine = line;
      return false;
    }
    if (code.size() > kMaxStoredLength) {
      throw LineError(line, "the code has " + std::to_string(code.size()) +
                                " units; a code holds at most 65535");
    }
    if (word.size() > kMaxStoredLength) {
      throw LineError(line, "the word has " + std::to_string(word.size()) +
                                " units; a word holds at most 65535");
    }
    recordFormationCode();

    const std::uint64_t recordBytes = 4 + 2 * (code.size() + word.size());
    if (entryBytes_ + recordBytes >
        layout::MaxEntrySectionSize(model_.Sections[layout::kEntrySection].Offset)) {
      throw LineError(line, "the entries need more room than a code-table file has (4 GiB)");
    }
    entryBytes_ += recordBytes;
    char16_t* record = model_.Bucket(first, second).grow(2 + code.size() + word.size());
    *record++ = static_cast<char16_t>(code.size());
    record = std::copy(code.view().begin(), code.view().end(), record);
    *record++ = static_cast<char16_t>(word.size());
    std::copy(word.view().begin(), word.view().end(), record);
    ++model_.EntryCount;
    if (model_.PendingList) {
      model_.PendingList->bucketOfEntry.push_back(
          static_cast<std::uint16_t>(model_.BucketIndex(first, second)));
    }
    host_.stepProgress();
    ++model_.BucketCount(first, 0);
    if (second != 0) ++model_.BucketCount(first, second);
    return true;
  }

  // A single character keeps its word-formation code: the second code when a blank was
  // seen, else the code; only as many positions as the text has are written.
  void recordFormationCode() {
    const LineText& word = reader_.word();
    if (word.size() != 1) return;
    const std::uint32_t slot = layout::CharSlot(word[0]);
    if (slot == 0) return;
    const LineText& text = reader_.spaceSeen() ? reader_.second() : reader_.code();
    const std::size_t n = std::min<std::size_t>(text.size(), model_.MaxCodes);
    for (std::size_t i = 1; i <= n; ++i) model_.FormationCode(slot, i) = text[i - 1];
  }

  std::u16string_view units_;
  TSourceSettings& settings_;
  Tmbstruct& model_;
  ConversionHost& host_;
  LineReader reader_;
  bool terminatedInLine_ = false;
  std::uint64_t entryBytes_ = 0;
};

}  // namespace

ScanResult ScanTextBlock(std::u16string_view units, TSourceSettings& settings, Tmbstruct& model,
                         ConversionHost& host) {
  return Scanner(units, settings, model, host).run();
}

void ReadEntryLines(std::u16string_view units, std::size_t start,
                    const std::function<bool(const EntryLine&)>& visit) {
  LineReader reader;
  std::size_t p = start;
  for (std::size_t line = LineNumberAt(units, p); units.size() >= p + 2; ++line) {
    const std::size_t begin = p;
    reader.read(units, p, [] { return false; });
    if (!visit(reader.view(line, begin, p))) return;
  }
}

}  // namespace mbgen
