#pragma once

#include <string>
#include <string_view>

namespace mbgen {

// The binary form of a fcitx5 table, NAME.main.dict, as libime 1.0 writes it (every
// number big-endian): the magic 0x000FCABE and version 1; the Pinyin, Prompt and
// ConstructPhrase characters and the longest code; the keys and the characters that
// build no phrase (a count, then UCS-4 values); the rules; then double-array tries of
// "code\x01word" keys: the phrases (valued by their place in the file), the characters'
// longest codes, with rules the phrase-building codes and their lookup, with a Prompt
// character the prompts.
//
// libime reads these tries as they stand: an index or an offset from the file is used
// without a check, and a walk follows the links it finds, so a damaged file makes it
// read past its arrays or walk for ever. Before a file goes to libime, this walks every
// trie as libime does, checking each index, each offset and the number of steps, and
// refuses a key that holds a line end (libime's text would split it). Gives why the
// file cannot be read, or empty when libime may read it.
std::string LibimeBinaryFault(std::string_view bytes);

}  // namespace mbgen
