#include "base/SourceUnits.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/ParallelFor.h"

namespace mbgen {
void FixSourceByteOrder(char16_t* units, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i)
      units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
  }
}

namespace {

void FixByteOrder(SourceUnits& units) {
  FixSourceByteOrder(units.data(), units.size());
}

}  // namespace

SourceUnits UnitsFromBytes(const void* data, std::size_t size) {
  SourceUnits units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  FixByteOrder(units);
  return units;
}

namespace {

bool Stopped(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Reads the first `size` bytes of a regular file into `data` in pieces at once, one per
// thread. Returns false, having read nothing useful, when the file has changed its size
// since it was measured: the caller then reads it from the start as it is.
bool ReadInParallel(int fd, char* data, std::size_t size, std::size_t threads,
                    const std::atomic<bool>* stop) {
  constexpr std::size_t kMinPiece = std::size_t{4} << 20;  // more threads only wait on one another
  const std::size_t pieces = std::max<std::size_t>(1, std::min(threads, size / kMinPiece));
  const std::size_t share = (size + pieces - 1) / pieces;
  std::atomic<bool> changed{false};
  ParallelFor(pieces, pieces, [&](std::size_t k) {
    const std::size_t from = k * share;
    const std::size_t to = std::min(size, from + share);
    for (std::size_t at = from; at < to && !Stopped(stop);) {
      const ssize_t got =
          ::pread(fd, data + at, std::min(kLargestRead, to - at), static_cast<off_t>(at));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw Error(Reason("read failed", errno));
      }
      if (got == 0) {  // the file has become shorter
        changed.store(true, std::memory_order_relaxed);
        return;
      }
      at += static_cast<std::size_t>(got);
    }
  });
  if (changed.load(std::memory_order_relaxed)) return false;
  char more = 0;
  for (;;) {  // a file that has grown is read again as it now is
    const ssize_t got = ::pread(fd, &more, 1, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error(Reason("read failed", errno));
    return got == 0;
  }
}

// Reads all of a file, or the first maxUnits units of a regular file.
SourceHead Read(const InputFile& fd, std::size_t maxUnits, std::size_t threads = 1,
                const std::atomic<bool>* stop = nullptr) {
  const bool regular = fd.regular();
  const std::size_t fileUnits = fd.size() / 2;
  if (fd.size() > kMaxInputBytes) throw Error(TooLargeText(kMaxInputBytes));
  const bool head = regular && fileUnits > maxUnits;
  // A regular file is read from its start, however much of it was read before.
  if (regular && ::lseek(fd.fd(), 0, SEEK_SET) != 0) throw Error(Reason("read failed", errno));

  // A regular file tells its size; anything else (a pipe) is read until its end.
  SourceHead result;
  SourceUnits& units = result.units;
  if (regular && !head && threads > 1) {
    const std::size_t bytes = fd.size();
    units.resize(fileUnits + (bytes % 2));  // room for a trailing odd byte, never read
    if (ReadInParallel(fd.fd(), reinterpret_cast<char*>(units.data()), bytes, threads, stop) ||
        Stopped(stop)) {
      units.resize(fileUnits);
      FixByteOrder(units);
      result.totalUnits = fileUnits;
      result.totalBytes = bytes;
      return result;
    }
    if (::lseek(fd.fd(), 0, SEEK_SET) != 0) throw Error(Reason("read failed", errno));
  }
  units.resize(head ? maxUnits : fileUnits + 1);  // one spare unit, to see a file that grew
  const std::size_t have = ReadInto(fd.fd(), units, head, kMaxInputBytes, stop);
  units.resize(have / 2);
  if (units.capacity() > units.size() + units.size() / 8 + 4096) units.shrink_to_fit();
  FixByteOrder(units);
  result.totalUnits = head ? fileUnits : units.size();
  result.totalBytes = head ? fd.size() : have;
  return result;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  return InputFile::Open(path).readAll();
}

SourceUnits LoadSourceUnits(const std::string& path, std::size_t threads,
                            const std::atomic<bool>* stop) {
  return LoadSourceUnits(InputFile::Open(path), threads, stop);
}

SourceUnits LoadSourceUnits(const InputFile& file, std::size_t threads,
                            const std::atomic<bool>* stop) {
  return Read(file, std::numeric_limits<std::size_t>::max(), threads, stop).units;
}

SourceHead LoadSourceHead(const std::string& path, std::size_t maxUnits) {
  return LoadSourceHead(InputFile::Open(path), maxUnits);
}

SourceHead LoadSourceHead(const InputFile& file, std::size_t maxUnits) {
  return Read(file, maxUnits);
}

}  // namespace mbgen
