#include "interop/ibus/IbusCandidateOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/Error.h"
#include "base/FirstSeenNumbers.h"
#include "base/Iconv.h"
#include "base/ParallelFor.h"
#include "base/SeededHash.h"
#include "base/SortByKey.h"
#include "base/SourceUnits.h"
#include "base/UsableCores.h"
#include "base/Utf16.h"

namespace mbgen {
namespace {

constexpr std::uint32_t kNoBig5 = 0xFFFF;

// Where the C library's Big5 and the one ibus-table encodes with (Python's) differ: from
// `first` on, `count` code points take the Big5 codes from `big5` on in the order of
// the encoding, or none when `big5` is 0xFFFF.
struct Big5Run {
  char32_t first;
  std::uint32_t count;
  std::uint32_t big5;
};

constexpr Big5Run kBig5Runs[] = {
    {0x0080, 1, 0xFFFF},  {0x00A2, 2, 0xA246}, {0x00A5, 1, 0xA244},  {0x00AF, 1, 0xFFFF},
    {0x0401, 1, 0xC7B3},  {0x0414, 2, 0xC7B1}, {0x0416, 7, 0xC7B4},  {0x0423, 19, 0xC7BB},
    {0x0436, 26, 0xC7CF}, {0x0451, 1, 0xC7CE}, {0x2022, 1, 0xA145},  {0x2027, 1, 0xFFFF},
    {0x203E, 1, 0xA1C2},  {0x20AC, 1, 0xFFFF}, {0x2215, 1, 0xFFFF},  {0x223C, 1, 0xA1E3},
    {0x2295, 1, 0xFFFF},  {0x2299, 1, 0xFFFF}, {0x2460, 10, 0xC7E9}, {0x2474, 10, 0xC7F3},
    {0x2551, 13, 0xFFFF}, {0x255F, 2, 0xFFFF}, {0x2562, 8, 0xFFFF},  {0x256B, 2, 0xFFFF},
    {0x2593, 1, 0xFFFF},  {0x2609, 1, 0xA1F3}, {0x2641, 1, 0xA1F2},  {0x3005, 1, 0xC6A4},
    {0x3041, 83, 0xC6A5}, {0x309D, 2, 0xC6A2}, {0x30A1, 86, 0xC6F8}, {0x30FE, 1, 0xC6A1},
    {0x58BB, 1, 0xFFFF},  {0x5AFA, 1, 0xFFFF}, {0x6052, 1, 0xFFFF},  {0x7881, 1, 0xFFFF},
    {0x7CA7, 1, 0xFFFF},  {0x88CF, 1, 0xFFFF}, {0x92B9, 1, 0xFFFF},  {0xF6B1, 408, 0xFFFF},
    {0xFE51, 1, 0xFFFF},  {0xFE68, 1, 0xFFFF}, {0xFF0F, 1, 0xA241},  {0xFF3C, 1, 0xA242},
    {0xFF5E, 1, 0xFFFF},  {0xFF64, 1, 0xA14E}, {0xFFE0, 2, 0xFFFF},  {0xFFE5, 1, 0xFFFF},
};

// The Big5 code `steps` codes after `code`: a second byte runs 40..7E, then A1..FE.
std::uint32_t Big5After(std::uint32_t code, std::uint32_t steps) {
  const std::uint32_t trail = code & 0xFF;
  std::uint32_t index = (code >> 8) * 157 + (trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63);
  index += steps;
  const std::uint32_t t = index % 157;
  return (index / 157) << 8 | (t < 63 ? t + 0x40 : t - 63 + 0xA1);
}

// The Big5 codes of the Basic Multilingual Plane, made once; and for every character the
// place its Big5 code gives it in the order of ties, in 21 bits.
class Big5Codes {
 public:
  Big5Codes() : codes_(0x10000, kNoBig5), ties_(0x10000) {
    for (char32_t c = 0; c < 0x80; ++c) codes_[c] = c << 8;
    IconvConversion big5("BIG5", "UTF-32LE");
    for (char32_t c = 0x80; big5.opened() && c < 0x10000; ++c) {
      if (IsSurrogate(c)) continue;
      char in[4];
      std::memcpy(in, &c, 4);
      unsigned char out[8];
      const std::size_t n =
          big5.convertPiece(std::string_view(in, 4), reinterpret_cast<char*>(out), sizeof out);
      if (n == 1) codes_[c] = static_cast<std::uint32_t>(out[0]) << 8;
      if (n == 2) codes_[c] = static_cast<std::uint32_t>(out[0]) << 8 | out[1];
    }
    for (const Big5Run& run : kBig5Runs) {
      for (std::uint32_t i = 0; i < run.count; ++i) {
        codes_[run.first + i] = run.big5 == kNoBig5 ? kNoBig5 : Big5After(run.big5, i);
      }
    }
    // The characters with a Big5 code first, by it (and by code point where two share
    // one), numbered from 0; every other character after them all, by its code point.
    std::vector<char32_t> encoded;
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (codes_[c] != kNoBig5) encoded.push_back(c);
    }
    std::sort(encoded.begin(), encoded.end(), [&](char32_t a, char32_t b) {
      return codes_[a] != codes_[b] ? codes_[a] < codes_[b] : a < b;
    });
    for (char32_t c = 0; c < 0x10000; ++c) ties_[c] = kUnencoded + c;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      ties_[encoded[i]] = static_cast<std::uint32_t>(i);
    }
  }
  std::uint32_t operator[](char32_t c) const { return c < codes_.size() ? codes_[c] : kNoBig5; }
  // Ordered as (Big5 code, code point) are, an unencodable character last.
  std::uint32_t tie(char32_t c) const { return c < ties_.size() ? ties_[c] : kUnencoded + c; }

 private:
  static constexpr std::uint32_t kUnencoded = 0x10000;  // past every encoded character
  std::vector<std::uint32_t> codes_;
  std::vector<std::uint32_t> ties_;
};

const Big5Codes& TheBig5Codes() {
  static const Big5Codes codes;
  return codes;
}

// The first code point of a word of valid UTF-8; 0 for an empty word.
char32_t FirstCharacter(std::string_view word) {
  return word.empty() ? 0 : DecodeUtf8(word, 0).value;
}

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// How many steps ahead a random walk over millions of entries asks for what it will read,
// so that the waits for memory overlap.
constexpr std::size_t kAhead = 16;

// Buffers of millions of elements, filled as they are made (never zeroed first), a large
// one in huge pages of its own: few page faults.
template <typename T>
using Buffer = std::vector<T, UninitialisedAllocator<T>>;

// An entry's place in the order of candidates, lower first: a key (the frequency, or the
// user frequency, as a number that orders them), then the tie of the first character,
// above the entry's index.
struct Rank {
  std::uint64_t key;
  std::uint64_t tieAndIndex;
};

// A number that puts higher values first.
std::uint64_t HigherFirst(double value) {
  if (value == 0) value = 0;  // -0 as 0
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t ascending = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  return ~ascending;
}

// A hash of a code and a word: the seed and their sizes, then eight bytes at a time, each
// mixed in by a multiplication; all 64 bits of it mixed at the end.
std::uint64_t HashOf(std::string_view code, std::string_view word, std::uint64_t seed) {
  std::uint64_t h =
      (seed ^ (static_cast<std::uint64_t>(code.size()) << 32 | word.size())) * kHashMix;
  h ^= h >> 32;
  return FinishHash(MixText(MixText(h, code), word));
}

// A slot of the table that finds the rows of one word with one code: the hash of both
// and the first row that gave them. Eight bytes: the slots of millions of rows are
// walked at random, and half the size is half the misses of the cache.
struct RowSlot {
  std::uint32_t hash = 0;
  std::uint32_t number = kNoNumber;  // the row
};

// How far an integer is from its nearest double, higher first: 0 to 1024.
constexpr std::int64_t kFarthest = 512;
std::uint16_t HigherOffsetFirst(std::int64_t offset) {
  return static_cast<std::uint16_t>(kFarthest - offset);
}

// The keys of the entries beyond their ranks, by the entry's index; each empty when
// every entry's would be the same: the offsets of the frequencies, the user
// frequencies and their offsets.
struct MoreKeys {
  Buffer<std::uint16_t> offsets;
  Buffer<std::uint64_t> user;
  Buffer<std::uint16_t> userOffsets;
};

// Sets `to` to `from` where `from` is higher: a key, and the offset beside it when there
// are offsets.
void TakeHigher(std::uint64_t& to, std::uint64_t from, Buffer<std::uint16_t>& offsets,
                std::size_t toIndex, std::size_t fromIndex) {
  const std::uint16_t toOffset = offsets.empty() ? 0 : offsets[toIndex];
  const std::uint16_t fromOffset = offsets.empty() ? 0 : offsets[fromIndex];
  if (from < to || (from == to && fromOffset < toOffset)) {
    to = from;
    if (!offsets.empty()) offsets[toIndex] = fromOffset;
  }
}

// The rows of one word with one code count as one, with the highest frequencies of them
// all: each gets them, in the keys of its rank and in `more`. The rows are found by their
// hash, which rules out nearly every other row before its texts are read. The hashes are
// made in ranges at once; the rows whose hashes share their top bits are then found on a
// thread of their own: the rows of one word with one code are of one share, and each
// share writes only the keys of its rows.
void GiveEachTheHighestOfItsWord(const ForeignTable& table, Buffer<Rank>& ranks, MoreKeys& more) {
  Buffer<std::uint64_t>& userKeys = more.user;
  const LargeVector<ForeignEntry>& entries = table.entries;
  const std::size_t n = entries.size();
  const std::size_t threads = UsableCores();
  constexpr std::size_t kLeast = std::size_t{1} << 15;
  const std::size_t shares = std::max<std::size_t>(1, std::min(threads, n / kLeast));
  Buffer<std::uint32_t> first(n);  // the first row of the same word and code
  {
    Buffer<std::uint32_t> hashes(n);
    const std::uint64_t seed = HashSeed();
    ParallelFor(threads, shares, [&](std::size_t r) {
      const auto [from, to] = ShareOf(r, shares, n);
      for (std::size_t i = from; i < to; ++i) {
        const auto [word, code] = table.textsOf(entries[i]);
        const std::uint64_t h = HashOf(code, word, seed);
        hashes[i] = static_cast<std::uint32_t>(h ^ (h >> 32));
      }
    });
    const auto shareOf = [&](std::uint32_t hash) {
      return static_cast<std::size_t>((std::uint64_t{hash} * shares) >> 32);
    };
    ParallelFor(threads, shares, [&](std::size_t share) {
      Buffer<std::uint32_t> mine;  // the rows of this share, in order
      {
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) count += shareOf(hashes[i]) == share ? 1 : 0;
        mine.reserve(count);
        for (std::size_t i = 0; i < n; ++i) {
          if (shareOf(hashes[i]) == share) mine.push_back(static_cast<std::uint32_t>(i));
        }
      }
      // Never more than two thirds full: the slots are the largest array here.
      FirstSeenNumbers<RowSlot, 66> rows(mine.size());
      for (std::size_t k = 0; k < std::min(mine.size(), kAhead); ++k)
        rows.prefetch(hashes[mine[k]]);
      for (std::size_t k = 0; k < mine.size(); ++k) {
        // The slots of the rows ahead asked for from memory.
        if (k + kAhead < mine.size()) rows.prefetch(hashes[mine[k + kAhead]]);
        const std::uint32_t i = mine[k];
        const ForeignTable::Texts texts = table.textsOf(entries[i]);
        bool added = false;
        const std::uint32_t s = rows.numberAs(
            {hashes[i], i},
            [&](const RowSlot& slot) {
              const ForeignTable::Texts other = table.textsOf(entries[slot.number]);
              return other.code == texts.code && other.word == texts.word;
            },
            added);
        first[i] = s;
        if (!added) {
          TakeHigher(ranks[s].key, ranks[i].key, more.offsets, s, i);
          if (!userKeys.empty()) TakeHigher(userKeys[s], userKeys[i], more.userOffsets, s, i);
        }
      }
    });
  }
  // A first row is never another's: its keys are read, never written, here.
  ParallelFor(threads, shares, [&](std::size_t r) {
    const auto [from, to] = ShareOf(r, shares, n);
    for (std::size_t i = from; i < to; ++i) {
      if (first[i] == i) continue;
      ranks[i].key = ranks[first[i]].key;
      if (!userKeys.empty()) userKeys[i] = userKeys[first[i]];
      if (!more.offsets.empty()) more.offsets[i] = more.offsets[first[i]];
      if (!more.userOffsets.empty()) more.userOffsets[i] = more.userOffsets[first[i]];
    }
  });
}

// The offsets of `frequencies` as keys beside the entries (`n` of them), or none when
// every one is 0; `frequencies` is then emptied.
template <typename Offset>
Buffer<std::uint16_t> OffsetKeys(std::vector<Offset>& frequencies, std::size_t n,
                                 std::int64_t (*offsetOf)(const Offset&)) {
  Buffer<std::uint16_t> keys;
  const bool any = std::any_of(frequencies.begin(), frequencies.end(),
                               [&](const Offset& frequency) { return offsetOf(frequency) != 0; });
  if (any) {
    keys.resize(n, HigherOffsetFirst(0));
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
      keys[i] = HigherOffsetFirst(offsetOf(frequencies[i]));
    }
  }
  return keys;
}

}  // namespace

IbusFrequency IbusFrequency::OfInteger(std::int64_t value) {
  const auto nearest = static_cast<double>(value);
  // The integers from 2^63 - 512 on have 2^63 as their nearest double, past every
  // integer of 64 bits: their offset is counted from it.
  constexpr double kPast = 9223372036854775808.0;
  const std::int64_t offset = nearest >= kPast
                                  ? value - std::numeric_limits<std::int64_t>::max() - 1
                                  : value - static_cast<std::int64_t>(nearest);
  return {nearest, offset};
}

void IbusRowFrequencies::add(std::size_t row, const IbusFrequency& frequency,
                             const IbusFrequency& userFrequency) {
  if (frequency.offset != 0 || !offsets.empty()) {
    offsets.resize(row, 0);
    offsets.push_back(frequency.offset);
  }
  if (userFrequency.nearest != 0 || !user.empty()) {
    user.resize(row);
    user.push_back(userFrequency);
  }
}

bool IbusTiesByBig5(std::string_view fileName) {
  for (std::string_view name :
       {"cangjie3", "cangjie5", "cangjie-big", "quick-classic", "quick3", "quick5"}) {
    if (fileName == name) return true;
  }
  return false;
}

std::uint32_t IbusBig5Rank(char32_t character) {
  return TheBig5Codes()[character];
}

void OrderAsIbusCandidates(ForeignTable& table, IbusRowFrequencies frequencies,
                           const std::vector<IbusUserRow>& user, bool tiesByBig5) {
  // Beside the entries, or shorter.
  std::vector<std::int64_t>& offsetOf = frequencies.offsets;
  std::vector<IbusFrequency>& userOf = frequencies.user;
  if (!user.empty()) {
    table.entries.reserve(table.entries.size() + user.size());
    for (const IbusUserRow& row : user) {
      table.add(row.word, row.code, row.frequency.nearest,
                table.place(table.sourceOf(row.origin.file, "phrases row "), row.row));
      frequencies.add(table.entries.size() - 1, row.frequency, row.userFrequency);
    }
  }
  LargeVector<ForeignEntry>& entries = table.entries;
  const std::size_t n = entries.size();
  if (n >= kNoEntry) throw Error("the table holds too many rows to order");
  // Every entry's rank, its key the frequency's; the keys of the user frequencies where
  // one is not 0, and of the offsets where one is not 0.
  Buffer<Rank> ranks(n);
  const Big5Codes* big5 = tiesByBig5 ? &TheBig5Codes() : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t first = FirstCharacter(table.word(entries[i]));
    const std::uint64_t tie = big5 != nullptr ? big5->tie(first) : first;
    ranks[i] = {HigherFirst(table.weight(i)), tie << 32 | i};
  }
  MoreKeys more;
  more.offsets =
      OffsetKeys<std::int64_t>(offsetOf, n, [](const std::int64_t& offset) { return offset; });
  std::vector<std::int64_t>().swap(offsetOf);
  if (!userOf.empty()) {
    more.user.resize(n, HigherFirst(0.0));
    for (std::size_t i = 0; i < userOf.size(); ++i) more.user[i] = HigherFirst(userOf[i].nearest);
    more.userOffsets = OffsetKeys<IbusFrequency>(
        userOf, n, [](const IbusFrequency& frequency) { return frequency.offset; });
  }
  std::vector<IbusFrequency>().swap(userOf);
  GiveEachTheHighestOfItsWord(table, ranks, more);
  // Sorted by the tie, then by the frequency (its offset, then its nearest double), then
  // by the user frequency (the same), each keeping the order of the one before among
  // equals: the ranks stand in the order of the rows before.
  Buffer<Rank> scratch;
  const std::size_t threads = UsableCores();
  const auto indexOf = [](const Rank& rank) {
    return static_cast<std::uint32_t>(rank.tieAndIndex);
  };
  const auto sortByOffsets = [&](Buffer<std::uint16_t>& offsets) {
    if (offsets.empty()) return;
    SortByKeyAtOnce(
        ranks, [&](const Rank& rank) { return offsets[indexOf(rank)]; }, scratch, threads);
    Buffer<std::uint16_t>().swap(offsets);
  };
  SortByKeyAtOnce(
      ranks, [](const Rank& rank) { return rank.tieAndIndex >> 32; }, scratch, threads);
  sortByOffsets(more.offsets);
  SortByKeyAtOnce(
      ranks, [](const Rank& rank) { return rank.key; }, scratch, threads);
  if (!more.user.empty()) {
    sortByOffsets(more.userOffsets);
    for (Rank& rank : ranks) rank.key = more.user[indexOf(rank)];
    Buffer<std::uint64_t>().swap(more.user);
    SortByKeyAtOnce(
        ranks, [](const Rank& rank) { return rank.key; }, scratch, threads);
  }
  Buffer<Rank>().swap(scratch);
  Buffer<std::uint32_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint32_t>(ranks[k].tieAndIndex);
  Buffer<Rank>().swap(ranks);
  table.reorder(order, n);
  Buffer<std::uint32_t>().swap(order);
  table.orderByWeight = false;
}

}  // namespace mbgen
