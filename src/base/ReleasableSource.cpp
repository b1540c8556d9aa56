#include "base/ReleasableSource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "base/LargeBlock.h"
#include "base/ParallelFor.h"
#include "base/SeededHash.h"

namespace mbgen {
namespace {

// The pages given back: those of a large block (LargeBlock), 2 MiB each.
constexpr std::size_t kPageBytes = std::size_t{2} << 20;

// The fingerprint of one block: four lanes of eight bytes at once, each mixed by a
// multiplication, then joined; the seed is this run's, so no file can be made to keep
// its fingerprints through a change.
std::uint64_t Fingerprint(const char16_t* units, std::size_t count, std::size_t block) {
  const char* bytes = reinterpret_cast<const char*>(units);
  const std::size_t size = count * sizeof(char16_t);
  const std::uint64_t seed = HashSeed() ^ (block * kHashMix);
  std::uint64_t lane[4] = {seed, seed + 1, seed + 2, seed + 3};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      lane[k] = (lane[k] ^ word) * kHashMix;
      lane[k] ^= lane[k] >> 32;
    }
  }
  std::uint64_t h = MixText(lane[0], std::string_view(bytes + i, size - i));
  for (int k = 1; k < 4; ++k) h = (h ^ FinishHash(lane[k])) * kHashMix;
  return FinishHash(h ^ size);
}

constexpr const char* kChanged = "the source has changed while it was read";

}  // namespace

ReleasableSource::ReleasableSource(const std::string& path, std::size_t threads,
                                   const std::atomic<bool>* stop)
    : threads_(std::max<std::size_t>(1, threads)) {
  InputFile file = InputFile::Open(path);
  units_ = LoadSourceUnits(file, threads_, stop);
  if (!file.regular() || units_.size() * sizeof(char16_t) < kLargeBlockFrom) return;
  const std::size_t blocks = (units_.size() + kBlockUnits - 1) / kBlockUnits;
  fingerprints_.resize(blocks);
  // In shares of at least 4 MiB, one a thread: more threads only cost their start.
  const std::size_t shares = std::max<std::size_t>(1, std::min(threads_, blocks / 64));
  ParallelFor(shares, shares, [&](std::size_t k) {
    const auto [firstBlock, endBlock] = ShareOf(k, shares, blocks);
    for (std::size_t b = firstBlock; b < endBlock; ++b) {
      const std::size_t from = b * kBlockUnits;
      fingerprints_[b] =
          Fingerprint(units_.data() + from, std::min(kBlockUnits, units_.size() - from), b);
    }
  });
  file_.emplace(std::move(file));
}

std::size_t ReleasableSource::release(std::size_t from, std::size_t to) {
  if (!file_ || to > units_.size() || from >= to) return from;
  const auto base = reinterpret_cast<std::uintptr_t>(units_.data());
  // Whole pages only; the last page of the block is the source's own to its end.
  const std::uintptr_t begin =
      (base + from * sizeof(char16_t) + kPageBytes - 1) & ~(kPageBytes - 1);
  std::uintptr_t end = base + to * sizeof(char16_t);
  end = to == units_.size() ? (end + kPageBytes - 1) & ~(kPageBytes - 1) : end & ~(kPageBytes - 1);
  if (end <= begin) return from;
  released_.store(true, std::memory_order_relaxed);
  // Only advice where it fails: the pages are then still held, and as they were.
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  return std::min(to, (end - base) / sizeof(char16_t));
}

void ReleasableSource::readBlocks(std::size_t first, std::size_t last, char16_t* into) const {
  if (!file_ || last > fingerprints_.size() || first > last) {
    throw Error("a block of the source that it does not have");
  }
  const std::size_t fromUnit = first * kBlockUnits;
  const std::size_t toUnit = std::min(units_.size(), last * kBlockUnits);
  char* at = reinterpret_cast<char*>(into);
  const std::size_t size = (toUnit - fromUnit) * sizeof(char16_t);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(file_->fd(), at + done, std::min(kLargestRead, size - done),
                                static_cast<off_t>(fromUnit * sizeof(char16_t) + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error(Reason("read failed", errno));
    if (got == 0) throw Error(std::string(kChanged) + ": it has become shorter");
    done += static_cast<std::size_t>(got);
  }
  FixSourceByteOrder(into, toUnit - fromUnit);
  for (std::size_t b = first; b < last; ++b) {
    const std::size_t from = b * kBlockUnits - fromUnit;
    const std::size_t count = std::min(kBlockUnits, units_.size() - b * kBlockUnits);
    if (Fingerprint(into + from, count, b) != fingerprints_[b]) throw Error(kChanged);
  }
}

void ReleasableSource::restore() {
  if (!released()) return;
  const std::size_t blocks = fingerprints_.size();
  // In pieces of whole blocks, one a thread.
  ParallelFor(threads_, threads_, [&](std::size_t k) {
    const auto [first, last] = ShareOf(k, threads_, blocks);
    if (first < last) readBlocks(first, last, units_.data() + first * kBlockUnits);
  });
  released_.store(false, std::memory_order_relaxed);
}

}  // namespace mbgen
