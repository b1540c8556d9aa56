/*
 * Converts text between encodings through one iconv descriptor, opened in the constructor and
 * closed in the destructor. Both conversions first reset that descriptor to its initial state, so
 * nothing carries over from an earlier call, even one that failed. Because they share this state,
 * two threads must not convert through the same object at once.
 */
#include "base/Iconv.h"

#include <iconv.h>

#include <cerrno>

#include "base/Error.h"

namespace mbgen {
namespace {

iconv_t Descriptor(void* d) {
  return static_cast<iconv_t>(d);
}
// iconv_open reports failure as (iconv_t)-1, not null, so a null test would miss it.
const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

}  // namespace

IconvConversion::IconvConversion(const char* to, const char* from)
    : descriptor_(::iconv_open(to, from)) {}

IconvConversion::~IconvConversion() {
  if (opened()) ::iconv_close(Descriptor(descriptor_));
}

bool IconvConversion::opened() const {
  return Descriptor(descriptor_) != kNone;
}

std::size_t IconvConversion::convertPiece(std::string_view piece, char* out, std::size_t room) {
  if (!opened()) return std::string_view::npos;
  // iconv takes a pointer to non-const input but only reads it.
  char* in = const_cast<char*>(piece.data());
  std::size_t inLeft = piece.size();
  char* next = out;
  std::size_t outLeft = room;
  ::iconv(Descriptor(descriptor_), nullptr, nullptr, nullptr, nullptr);
  // A full `out` (E2BIG) also returns -1, so too little room and bad input both end as npos.
  if (::iconv(Descriptor(descriptor_), &in, &inLeft, &next, &outLeft) ==
          static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return std::string_view::npos;
  }
  return room - outLeft;
}

IconvConversion::Result IconvConversion::convertAll(std::string_view text, std::size_t expected) {
  Result result;
  if (!opened()) {
    result.outcome = Result::Failed;
    // Outcome Failed with EINVAL arises only here; in the loop below EINVAL becomes CutShort.
    result.error = EINVAL;
    return result;
  }
  ::iconv(Descriptor(descriptor_), nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::string& out = result.bytes;
  std::size_t used = 0;
  out.resize(expected > 0 ? expected : 64);
  // Two phases: the input is converted, then a call with null input writes any closing shift
  // sequence. E2BIG in either phase doubles the output (64, 128, 256...) and repeats the call,
  // which resumes where iconv left `in` and `inLeft`.
  for (bool flushing = false;;) {
    char* next = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t converted =
        flushing ? ::iconv(Descriptor(descriptor_), nullptr, nullptr, &next, &outLeft)
                 : ::iconv(Descriptor(descriptor_), &in, &inLeft, &next, &outLeft);
    const int error = errno;
    // Kept as an offset, since the resize below may move the buffer and leave `next` dangling.
    used = static_cast<std::size_t>(next - out.data());
    if (converted != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (error == E2BIG) {
      if (out.size() > out.max_size() / 2) throw Error("the text is too large to decode");
      out.resize(out.size() * 2);
      continue;
    }
    // With 10 bytes of text and 3 left unread, this is 7.
    result.stoppedAt = text.size() - inLeft;
    result.outcome = error == EILSEQ   ? Result::Invalid
                     : error == EINVAL ? Result::CutShort
                                       : Result::Failed;
    result.error = error;
    break;
  }
  // Cuts off the unused tail; after an error the bytes converted so far remain.
  out.resize(used);
  return result;
}

}  // namespace mbgen
