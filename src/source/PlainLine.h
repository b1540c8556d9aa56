#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "source/EntryLines.h"

// The shape that nearly every entry line has, read without copying: a word of ordinary
// units, a code whose units all stay (no unit dropped at 15), an optional blank and
// second code, and CR LF, with no other CR in the line. Any other line is left to
// LineReader, which gives the same result for a plain line.
namespace mbgen {

// A plain line is at most this long; a longer one goes to LineReader, which looks at the
// termination flag before every unit.
inline constexpr std::size_t kPlainLineLimit = 512;

struct PlainLine {
  std::u16string_view word;  // at most 15 units: the ordinary units after them are dropped
  std::u16string_view code;  // never empty: a plain line has a code
  std::u16string_view second;
  bool spaceSeen = false;
  bool wordCut = false;  // ordinary units were dropped because the word already held 15
};

constexpr bool IsOrdinaryUnit(char16_t u) {
  return !IsCodeUnit(u) && u != kSpace && u != kCR;
}

#if defined(__SSE2__)
// The masks of the units of `v` (eight units) and `w` (the next eight) that match: bit i
// for unit i.
inline unsigned MaskOf(__m128i v, __m128i w) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(v, w)));
}

// Reads a plain line that ends within the 16 units at `s`. Returns the units it takes, CR
// LF included; -1 when the line is not plain; 0 when the 16 units do not tell.
inline int ReadShortPlainLine(const char16_t* s, PlainLine& line) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
  // A code unit is 0x27..0x7B: below 0x55 once 0x27 is taken off, as unsigned.
  const __m128i first = _mm_set1_epi16(0x27), span = _mm_set1_epi16(0x54);
  const __m128i zero = _mm_setzero_si128();
  auto isCode = [&](__m128i x) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, first), span), zero);
  };
  const unsigned code = MaskOf(isCode(v), isCode(w));
  const __m128i blank = _mm_set1_epi16(static_cast<short>(kSpace));
  const __m128i cr = _mm_set1_epi16(static_cast<short>(kCR));
  const __m128i lf = _mm_set1_epi16(static_cast<short>(kLF));
  const unsigned blanks = MaskOf(_mm_cmpeq_epi16(v, blank), _mm_cmpeq_epi16(w, blank));
  const unsigned crs = MaskOf(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(w, cr));
  const unsigned lfs = MaskOf(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(w, lf));

  const unsigned notOrdinary = code | blanks | crs;
  if (notOrdinary == 0) return 0;
  const int wordEnd = __builtin_ctz(notOrdinary);
  if ((code >> wordEnd & 1) == 0) return -1;  // a CR or a blank before the code
  // Within 16 units an ordinary unit in the code always finds it shorter than 15.
  const unsigned codeEnds = (blanks | crs) & ~((2u << wordEnd) - 1);
  if (codeEnds == 0) return 0;
  const int codeEnd = __builtin_ctz(codeEnds);
  int lineEnd = codeEnd;  // the CR
  line.spaceSeen = (blanks >> codeEnd & 1) != 0;
  if (line.spaceSeen) {
    const unsigned secondEnds = crs & ~((2u << codeEnd) - 1);
    if (secondEnds == 0) return 0;
    lineEnd = __builtin_ctz(secondEnds);
    line.second =
        std::u16string_view(s + codeEnd + 1, static_cast<std::size_t>(lineEnd - codeEnd - 1));
  } else {
    line.second = {};
  }
  if (lineEnd + 1 >= 16) return 0;
  if ((lfs >> (lineEnd + 1) & 1) == 0) return -1;  // a CR pair joins the text: not plain
  // A word that leaves room for a code and a line end within 16 units is shorter than 15.
  line.word = std::u16string_view(s, static_cast<std::size_t>(wordEnd));
  line.wordCut = false;
  line.code = std::u16string_view(s + wordEnd, static_cast<std::size_t>(codeEnd - wordEnd));
  return lineEnd + 2;
}
#endif

// Reads the line at `position` when it is plain, as LineReader would with no termination
// request, and moves `position` past its CR LF; otherwise returns false and leaves
// `position` as it was. Needs two unread units at `position`.
inline bool ReadPlainLine(std::u16string_view units, std::size_t& position, PlainLine& line) {
  const char16_t* s = units.data();
  const std::size_t start = position;
#if defined(__SSE2__)
  // Sixteen units at once: a line that ends within them is told apart by four masks,
  // without a branch per unit. Any line in them stays clear of the last unit of the data.
  if (start + 16 <= units.size()) {
    if (const int read = ReadShortPlainLine(s + start, line); read != 0) {
      if (read < 0) return false;
      position = start + static_cast<std::size_t>(read);
      return true;
    }
  }
#endif
  // An ordinary read needs two unread units: reads stop before the last unit.
  const std::size_t limit = std::min(units.size() - 1, start + kPlainLineLimit);
  std::size_t q = start;
  while (q < limit && IsOrdinaryUnit(s[q])) ++q;
  if (q >= limit || !IsCodeUnit(s[q])) return false;  // a CR, a blank before the code, the end
  line.word = std::u16string_view(s + start, std::min(q - start, kShortLimit));
  line.wordCut = q - start > kShortLimit;
  const std::size_t codeStart = q++;
  for (; q < limit; ++q) {
    const char16_t u = s[q];
    if (IsCodeUnit(u)) continue;
    if (u == kCR || u == kSpace) break;
    if (q - codeStart >= kShortLimit) return false;  // dropped: the code may go on after it
  }
  if (q >= limit) return false;
  line.code = std::u16string_view(s + codeStart, q - codeStart);
  line.spaceSeen = s[q] == kSpace;
  if (line.spaceSeen) {
    const std::size_t secondStart = ++q;
    while (q < limit && s[q] != kCR) ++q;
    if (q >= limit) return false;
    line.second = std::u16string_view(s + secondStart, q - secondStart);
  } else {
    line.second = {};
  }
  if (s[q + 1] != kLF) return false;  // a CR pair joins the text: not plain
  position = q + 2;
  return true;
}

}  // namespace mbgen
