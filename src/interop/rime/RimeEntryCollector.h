#pragma once

#include <deque>
#include <functional>
#include <string>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/rime/RimeBody.h"
#include "interop/rime/RimeHead.h"
#include "interop/rime/RimeImportOptions.h"
#include "interop/rime/RimeVocabulary.h"

namespace mbgen {

// What the reader of a dictionary knows beside the user's options.
struct RimeCollectInputs {
  const RimeVocabulary* vocabulary = nullptr;  // the preset vocabulary, when there is one
  std::string vocabularyPath;                  // its file, for the origins of its phrases
  bool someRowUncoded = false;                 // some row has no code: rime's encoder codes it
  // Called once the rows are collected, when the bytes of the bodies are no longer needed.
  std::function<void()> rowsCollected;
};

// The entries rime's dictionary compiler makes of the rows of a dictionary's bodies (its
// own, then those of the tables it imports), in the order rime lists them within one
// code (librime's entry collector):
//  - a weight is a number; "N%" is N per cent of the text's weight in the vocabulary,
//    and an entry without a weight has its vocabulary weight (0 without a vocabulary);
//  - a single-syllable code given twice to one text counts once;
//  - rows without a code, and the vocabulary's phrases the dictionary does not hold
//    (within max_phrase_length and min_phrase_weight), are coded by the encoder
//    (RimeEncoder) unless options.vocabularyPhrases is false;
//  - within one code, the order of OrderAsRimeCandidates.
// Also fills `encoderStems`: for a character with several codes and no stem, the code
// rime's encoder takes for it when it forms phrases (of the codes it uses, the longest).
// `table.joinable` counts the entries of several syllables that --join-syllables would
// keep.
void CollectRimeEntries(const RimeHead& head, const std::deque<RimeBody>& bodies,
                        const RimeImportOptions& options, const RimeCollectInputs& inputs,
                        ForeignTable& table, ImportReport& report);

}  // namespace mbgen
