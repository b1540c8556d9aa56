/*
 * Puts the entries of an imported ibus-table into the order of its candidates. The user's own rows
 * are first added to the table, then rows with the same code and word are given their highest
 * frequencies, and all rows are sorted by user frequency, table frequency, Big5 code where asked
 * for, and first character. The Big5 codes come from iconv with a list of corrections laid over
 * them; they are worked out once, on first use, and shared from then on.
 */
#include "interop/IbusCandidateOrder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace mbgen {
namespace {

// Greater than any two-byte Big5 code, so in the rising sort a character without a code comes
// after those that have one.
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
  // Each first byte has 157 second bytes, 63 from 40 to 7E and 94 from A1 to FE, so a code becomes
  // a plain index, is stepped on and is turned back. C6F8 has place 87 + 63 = 150 in its row; 6
  // steps give C6FE, and 7 reach 157, which is C740. The second byte given must lie in one of the
  // two ranges.
  const std::uint32_t trail = code & 0xFF;
  std::uint32_t index = (code >> 8) * 157 + (trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63);
  index += steps;
  const std::uint32_t t = index % 157;
  return (index / 157) << 8 | (t < 63 ? t + 0x40 : t - 63 + 0xA1);
}

// The Big5 codes of the Basic Multilingual Plane, made once.
class Big5Codes {
 public:
  Big5Codes() : codes_(0x10000, kNoBig5) {
    // A one-byte code stands in the place of the first byte, so that the numbers compare as the
    // encoded bytes do: 41 becomes 4100.
    for (char32_t c = 0; c < 0x80; ++c) codes_[c] = c << 8;
    const iconv_t cd = iconv_open("BIG5", "UTF-32LE");
    // Without a converter only ASCII and the runs below get codes, and the other characters keep
    // kNoBig5.
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates are not characters and have no encoding of their own.
        if (c >= 0xD800 && c < 0xE000) continue;
        char in[4];
        std::memcpy(in, &c, 4);
        unsigned char out[8];
        char* inPointer = in;
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t inLeft = 4, outLeft = sizeof out;
        // A call without input puts the converter back in its initial state, so that one character
        // cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A character Big5 cannot hold makes iconv fail, and its place keeps kNoBig5.
        if (iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
          continue;
        const std::size_t n = sizeof out - outLeft;
        if (n == 1) codes_[c] = static_cast<std::uint32_t>(out[0]) << 8;
        if (n == 2) codes_[c] = static_cast<std::uint32_t>(out[0]) << 8 | out[1];
      }
      iconv_close(cd);
    }
    // Must follow the conversion, as the runs overwrite what iconv gave. The index is not checked
    // here, so a run has to end within the Basic Multilingual Plane. The run of 2 from U+00A2
    // gives that character A246 and U+00A3 A247.
    for (const Big5Run& run : kBig5Runs) {
      for (std::uint32_t i = 0; i < run.count; ++i) {
        codes_[run.first + i] = run.big5 == kNoBig5 ? kNoBig5 : Big5After(run.big5, i);
      }
    }
  }
  // Characters above U+FFFF lie outside the vector and count as having no code.
  std::uint32_t operator[](char32_t c) const { return c < codes_.size() ? codes_[c] : kNoBig5; }

 private:
  std::vector<std::uint32_t> codes_;
};

const Big5Codes& TheBig5Codes() {
  // A local static is built at the first call, and only once even with several threads, so imports
  // that never ask for Big5 do not pay for the conversions.
  static const Big5Codes codes;
  return codes;
}

// The first code point of a word of valid UTF-8.
char32_t FirstCharacter(std::string_view word) {
  if (word.empty()) return 0;
  // Reads 0 past the end, so a word cut off within a character does not lead to a read outside it.
  const auto byte = [&](std::size_t i) {
    return i < word.size() ? static_cast<char32_t>(static_cast<unsigned char>(word[i])) : 0;
  };
  const char32_t b0 = byte(0);
  if (b0 < 0x80) return b0;
  if (b0 < 0xE0) return (b0 & 0x1F) << 6 | (byte(1) & 0x3F);
  // For the bytes E4 B8 AD this gives 4000 + E00 + 2D, which is U+4E2D.
  if (b0 < 0xF0) return (b0 & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  return (b0 & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

}  // namespace

// The name must come without folder and ending, as it is compared whole: "cangjie5.db" does not
// match.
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

void OrderAsIbusCandidates(ForeignTable& table, const std::vector<std::int64_t>& userFrequencies,
                           const std::vector<IbusUserRow>& user, bool tiesByBig5) {
  std::vector<std::int64_t> userOf = userFrequencies;
  // userFrequencies runs beside table.entries, and missing values count as 0. The sizes must be
  // made equal before the user's rows are added, or their frequencies would land on other entries;
  // each add below is paired with one push_back for the same reason.
  userOf.resize(table.entries.size(), 0);
  for (const IbusUserRow& row : user) {
    table.add(row.word, row.code, static_cast<double>(row.frequency),
              table.place(table.sourceOf(row.origin.file, "phrases row "), row.row));
    userOf.push_back(row.userFrequency);
  }
  // Counted after the user's rows have joined, so that they are merged and sorted too.
  const std::size_t n = table.entries.size();
  // The highest frequencies of each word with its code, given to all its rows.
  struct Highest {
    double frequency;
    std::int64_t user;
  };
  // Looked up once a row: hashed, as a table of millions of rows would spend most of its
  // import comparing texts in a tree.
  struct TextsHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
      // The second hash is mixed with shifted bits of the first, so a pair and its reverse do not
      // simply share a hash, as they would with a plain xor.
      const std::size_t a = std::hash<std::string_view>()(p.first);
      return a ^ (std::hash<std::string_view>()(p.second) + 0x9E3779B97F4A7C15ull + (a << 6) +
                  (a >> 2));
    }
  };
  // The keys are views, so the texts they point to must stay in place while the map is in use; the
  // rows are all added before it is filled.
  std::unordered_map<std::pair<std::string_view, std::string_view>, Highest, TextsHash> highest;
  highest.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ForeignEntry& e = table.entries[i];
    const auto [it, added] =
        highest.try_emplace({table.code(e), table.word(e)}, Highest{e.weight, userOf[i]});
    if (!added) {
      // The two maxima are taken apart and may come from different rows. With 100 and user 0 in
      // the table, and 50 and user 3 from the user, both rows count as 100 and 3. No row is
      // removed here.
      it->second.frequency = std::max(it->second.frequency, e.weight);
      it->second.user = std::max(it->second.user, userOf[i]);
    }
  }
  struct Key {
    std::int64_t user;
    double frequency;
    std::uint32_t big5;
    char32_t first;
  };
  // Worked out once per row, so that the sort compares numbers and looks up no texts.
  std::vector<Key> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ForeignEntry& e = table.entries[i];
    const Highest& h = highest.at({table.code(e), table.word(e)});
    const char32_t first = FirstCharacter(table.word(e));
    // When ties do not go by Big5 each row gets the same value, and the comparison falls through
    // to the first character.
    keys[i] = {h.user, h.frequency, tiesByBig5 ? IbusBig5Rank(first) : kNoBig5, first};
  }
  highest.clear();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The code is not compared: the order runs over the whole table, and the words of one code are
  // in order within it. A user frequency of 3 beats one of 0 whatever the table's frequencies are.
  // Rows equal in all four keep their earlier order, the table's before the user's, which needs
  // the stable sort.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Key& x = keys[a];
    const Key& y = keys[b];
    if (x.user != y.user) return x.user > y.user;
    if (x.frequency != y.frequency) return x.frequency > y.frequency;
    if (x.big5 != y.big5) return x.big5 < y.big5;
    return x.first < y.first;
  });
  std::vector<ForeignEntry> ordered;
  ordered.reserve(n);
  for (std::size_t i : order) ordered.push_back(table.entries[i]);
  table.entries = std::move(ordered);
  // The rows already stand in their final order; one by weight alone would lose the user's
  // frequencies and the ties.
  table.orderByWeight = false;
}

}  // namespace mbgen
