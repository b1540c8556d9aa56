#include "compiler/ScanTextBlock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "base/Error.h"
#include "base/Utf16.h"
#include "compiler/FinishIndex.h"
#include "compiler/KeyErrorText.h"
#include "format/BucketOfCode.h"
#include "format/CodeTableLayout.h"
#include "source/EntryLines.h"

namespace mbgen {
namespace {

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
    bool lastEnded = true;
    std::size_t lastLine = 0;
    for (;; ++line) {
      if (length < p + 2) break;
      if (host_.terminated()) {
        result.end = ScanResult::End::Terminated;
        break;
      }
      readLine(p);
      lastEnded = reader_.endedByLineEnd();
      lastLine = line;
      if (terminatedInLine_) result.end = ScanResult::End::Terminated;
      if (!fileLine(line, result)) break;
      if (terminatedInLine_) break;
    }
    if (result.end == ScanResult::End::EndOfData && lastLine != 0 && !lastEnded) {
      result.unendedLine = lastLine;
      if (p < length) result.unreadLastUnit = units_[p];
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
    if (!reader_.codeBegun() || word.empty() || code.empty()) {
      // Dropped without a message; an empty line is no mistake and is not counted.
      if (reader_.codeBegun() || reader_.spaceSeen() || !word.empty()) ++result.droppedLines;
      return true;
    }
    const layout::CodeBucket bucket =
        layout::BucketOfCode(settings_.KeyIndexMap, model_.KeyCount, code.view());
    if (bucket.fault != layout::KeyFault::None) {
      std::u16string message(word.view());
      message += code.view();
      message += KeyErrorText(bucket.fault);
      result.keyErrorSentence = KeyErrorSentence(code.view(), bucket.fault);
      // The message as it stands, then where and why, for a user who has to find the line.
      host_.showMessage(message + u"\n" +
                        Utf16FromUtf8("line " + std::to_string(line) + ": " +
                                      result.keyErrorSentence +
                                      "; the table holds only the entries before this line"));
      result.end = ScanResult::End::KeyError;
      result.keyErrorMessage = std::move(message);
      result.keyErrorLine = line;
      return false;
    }
    if (code.size() > layout::kMaxStoredUnits) {
      throw LineError(line, "the code has " + std::to_string(code.size()) +
                                " units; a code holds at most " +
                                std::to_string(layout::kMaxStoredUnits));
    }
    if (word.size() > layout::kMaxStoredUnits) {
      throw LineError(line, "the word has " + std::to_string(word.size()) +
                                " units; a word holds at most " +
                                std::to_string(layout::kMaxStoredUnits));
    }
    recordFormationCode();
    if (reader_.wordCut() || reader_.codeCut()) ++result.cutLines;

    const std::uint32_t first = bucket.first;
    const std::uint32_t second = bucket.second;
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

}  // namespace mbgen
