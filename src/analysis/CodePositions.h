#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/AnalysedTable.h"
#include "base/Error.h"
#include "base/FirstSeenNumbers.h"
#include "base/Jobs.h"
#include "base/ParallelFor.h"
#include "base/SourceUnits.h"

namespace mbgen {

// The numbers of distinct codes, from 0 in order of first appearance (FirstSeenNumbers):
// a table's hundreds of thousands of codes make a map of nodes the slowest part of a
// measure.
class CodeNumbers {
 public:
  explicit CodeNumbers(std::size_t expected);
  // What a code is looked up by: its key and hash, made once for add and prefetch.
  struct Key {
    std::uint64_t key = 0;
    std::uint32_t hash = 0;
    bool packed = false;
  };
  static Key KeyOfCode(std::u16string_view code);
  // The number of `code`, given the next one when it is new; `added` says which.
  std::uint32_t add(std::u16string_view code, bool& added) {
    return add(code, KeyOfCode(code), added);
  }
  // The same with the code's key.
  std::uint32_t add(std::u16string_view code, const Key& key, bool& added);
  // Asks memory for the slot of a key some codes before it is added.
  void prefetch(const Key& key) const { numbers_.prefetch(key.hash); }
  // The number of `code`, or kNone.
  std::uint32_t find(std::u16string_view code) const;
  std::u16string_view code(std::uint32_t number) const { return codes_[number]; }
  std::size_t size() const { return codes_.size(); }

  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

 private:
  // A code of at most eight units below 128 is its own key, one byte a unit (no code
  // unit is 0); any other is its hash with the top bit set and is compared as text.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t hash = 0;
    std::uint32_t number = kNoNumber;
  };
  FirstSeenNumbers<Slot> numbers_;
  std::vector<std::u16string_view> codes_;
};

// The most threads CodePositionsOf shares its codes among: an entry's share is one byte.
inline constexpr std::size_t kMostCodeShares = 255;

// The entries of a table grouped by their code. Entries of one code stand in file order
// in every kind of input and in the table's order too: a compile keeps equal codes in
// file order.
class CodePositions {
 public:
  // The codes of one share (by their hash), numbered in order of first appearance, and
  // each code's entries and marked entries.
  struct Share {
    CodeNumbers numbers{0};
    std::vector<std::uint32_t> entriesAt, markedAt;
  };

  // Each entry's place among the entries of its code, from 1. Every one is written, by
  // several threads on several: none is zeroed first.
  std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> position;

  std::size_t codes() const {
    std::size_t n = 0;
    for (const Share& s : shares) n += s.entriesAt.size();
    return n;
  }
  // The entries at `code`; 0 for a code no entry has.
  std::uint32_t entriesAt(std::u16string_view code) const {
    const Share& s = shares[ShareOf(code, shares.size())];
    const std::uint32_t n = s.numbers.find(code);
    return n == CodeNumbers::kNone ? 0 : s.entriesAt[n];
  }

  // The share of the codes that holds `code` among `count` (one thread each).
  static std::size_t ShareOf(std::u16string_view code, std::size_t count) {
    // The top bits of the hash: its low bits pick the slot within the share.
    return static_cast<std::size_t>((std::uint64_t{CodeNumbers::KeyOfCode(code).hash} * count) >>
                                    32);
  }

  std::vector<Share> shares;
};

// The same of `count` entries in file order whose codes `codeOf(i)` gives, and the
// entries at each code that `marked(i)` marks; on `jobs.threadsFor(count)` threads (at most
// kMostCodeShares), each position and count the same for any number. The views codeOf
// gives must outlive the result. codeOf, marked and prefetch are asked from several
// threads at once, codeOf twice of an entry on several; prefetch(i), asked some entries
// before codeOf(i), may ask memory for what codeOf and marked will read.
//
// On several threads each thread numbers the codes of its share in one pass over the
// entries, in file order, which gives each entry its position. The positions a thread
// finds stand in a part of one array of its own, in the order of its entries (never
// beside another thread's as they are written), and ranges of the entries put them in
// place after.
template <typename CodeOf, typename Marked, typename Prefetch>
CodePositions CodePositionsOf(std::size_t count, CodeOf codeOf, Marked marked, Prefetch prefetch,
                              const Jobs& jobs) {
  if (count >= CodeNumbers::kNone) throw Error("more entries than can be numbered");
  // How many entries before it is numbered an entry's code's slot is asked for.
  constexpr std::size_t kKeysAhead = 8;
  CodePositions result;
  const std::size_t shares = std::min(jobs.threadsFor(count), kMostCodeShares);
  result.shares.resize(shares);
  // A table has far fewer codes than entries (hundreds of thousands of ten million): the
  // numbers start with room for 2^16 among all shares and grow as codes come, not at one
  // for each two entries.
  const std::size_t expected = std::min<std::size_t>(count, std::size_t{1} << 16) / shares;
  // Numbers entry i, whose code's key is `key`, into share s, and gives its position.
  const auto place = [&](CodePositions::Share& s, std::size_t i, const CodeNumbers::Key& key) {
    bool added = false;
    const std::uint32_t n = s.numbers.add(codeOf(i), key, added);
    if (added) {
      s.entriesAt.push_back(0);
      s.markedAt.push_back(0);
    }
    if (marked(i)) ++s.markedAt[n];
    return ++s.entriesAt[n];
  };
  if (shares == 1) {
    CodePositions::Share& s = result.shares[0];
    s.numbers = CodeNumbers(expected);
    result.position.resize(count);
    // The keys of the next kKeysAhead entries, whose slots are asked for.
    std::array<CodeNumbers::Key, kKeysAhead> keys{};
    const auto keyOf = [&](std::size_t i) {
      keys[i % kKeysAhead] = CodeNumbers::KeyOfCode(codeOf(i));
      s.numbers.prefetch(keys[i % kKeysAhead]);
    };
    for (std::size_t i = 0; i < std::min(count, kKeysAhead); ++i) keyOf(i);
    for (std::size_t i = 0; i < count; ++i) {
      const CodeNumbers::Key key = keys[i % kKeysAhead];
      if (i + kKeysAhead < count) keyOf(i + kKeysAhead);
      result.position[i] = place(s, i, key);
    }
    return result;
  }
  // Each entry's share, and how many of each share each range holds. What a thread counts
  // is its own until it is done: the threads never write beside one another as they work.
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> shareOf(count);
  std::vector<std::vector<std::size_t>> inRange(shares);
  ParallelFor(shares, shares, [&](std::size_t r) {
    const auto [first, end] = ShareOf(r, shares, count);
    std::vector<std::size_t> held(shares, 0);
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t t = CodePositions::ShareOf(codeOf(i), shares);
      shareOf[i] = static_cast<std::uint8_t>(t);
      ++held[t];
    }
    inRange[r] = std::move(held);
  });
  // The positions of each share's entries in file order, share t's from firstOfShare[t] on,
  // in one array made here (not one of each thread, which its thread's heap would keep).
  std::vector<std::size_t> firstOfShare(shares + 1, 0);
  for (std::size_t t = 0; t < shares; ++t) {
    firstOfShare[t + 1] = firstOfShare[t];
    for (std::size_t r = 0; r < shares; ++r) firstOfShare[t + 1] += inRange[r][t];
  }
  std::vector<std::uint32_t, UninitialisedAllocator<std::uint32_t>> found(count);
  ParallelFor(shares, shares, [&](std::size_t t) {
    CodePositions::Share s;
    s.numbers = CodeNumbers(expected);
    std::size_t at = firstOfShare[t];
    // The entries of a share lie far apart: the next kAhead of them are found ahead, and
    // memory is asked for each as it is found, and for its code's slot kKeysAhead entries
    // before it is numbered.
    constexpr std::size_t kAhead = 16;
    std::array<std::size_t, kAhead> next{};
    std::array<CodeNumbers::Key, kAhead> keys{};
    std::size_t scanned = 0, waiting = 0, taken = 0, keyed = 0;
    const auto findNext = [&] {
      while (scanned < count && shareOf[scanned] != t) ++scanned;
      if (scanned == count) return;
      prefetch(scanned);
      next[(taken + waiting++) % kAhead] = scanned++;
    };
    const auto keyNext = [&] {
      while (keyed < std::min(waiting, kKeysAhead)) {
        const std::size_t k = (taken + keyed++) % kAhead;
        keys[k] = CodeNumbers::KeyOfCode(codeOf(next[k]));
        s.numbers.prefetch(keys[k]);
      }
    };
    for (std::size_t k = 0; k < kAhead; ++k) findNext();
    keyNext();
    while (waiting > 0) {
      const std::size_t k = taken++ % kAhead;
      const std::size_t i = next[k];
      const CodeNumbers::Key key = keys[k];
      --waiting;
      --keyed;
      findNext();
      keyNext();
      found[at++] = place(s, i, key);
    }
    result.shares[t] = std::move(s);
  });
  result.position.resize(count);
  ParallelFor(shares, shares, [&](std::size_t r) {
    // Where this range's entries of each share stand in `found`.
    std::vector<std::size_t> next(firstOfShare.begin(), firstOfShare.end() - 1);
    for (std::size_t t = 0; t < shares; ++t) {
      for (std::size_t before = 0; before < r; ++before) next[t] += inRange[before][t];
    }
    const auto [first, end] = ShareOf(r, shares, count);
    for (std::size_t i = first; i < end; ++i) {
      result.position[i] = found[next[shareOf[i]]++];
    }
  });
  return result;
}

// Whether an entry whose code has `length` units gives a word's full code in place of the
// one so far, of `fullLength`: the full code is the word's longest, of equals the first in
// the table's order, which `comesFirst()` (asked only of equals) says of the entry.
template <typename ComesFirst>
bool GivesFullCode(std::size_t length, std::size_t fullLength, ComesFirst comesFirst) {
  return length > fullLength || (length == fullLength && comesFirst());
}

// The characters of a word as code points, a surrogate pair as one; a lone surrogate
// stands for itself. (interop/phrases' CharactersOf gives the same characters as views.)
std::u32string CodePointsOf(std::u16string_view word);

// The one character of a word of one character (one unit, or a surrogate pair); 0 for a
// word of more.
char32_t SingleCharacter(std::u16string_view word);

}  // namespace mbgen
