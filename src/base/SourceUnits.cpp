#include "base/SourceUnits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/Error.h"
#include "base/ParallelFor.h"

namespace mbgen {
namespace {

constexpr std::size_t kMaxUnits =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

void FixByteOrder(SourceUnits& units) {
  if constexpr (std::endian::native == std::endian::big) {
    for (char16_t& u : units) u = static_cast<char16_t>((u >> 8) | (u << 8));
  }
}

}  // namespace

SourceUnits UnitsFromBytes(const void* data, std::size_t size) {
  SourceUnits units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  FixByteOrder(units);
  return units;
}

namespace {

// Opens a file for reading; a folder is refused with a clear word.
FileDescriptor OpenForReading(const std::string& path, struct stat& st) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw Error(Reason("cannot open", errno));
  if (::fstat(fd.get(), &st) != 0) throw Error(Reason("cannot read", errno));
  if (S_ISDIR(st.st_mode)) throw Error("is a folder, not a file");
  return fd;
}

// Reads into `buffer` (sized beforehand; its elements are 1 or 2 bytes) until the end of
// the file, growing it as needed, or only until it is full when `stopWhenFull`. Returns
// the bytes read; at most `limit` of them.
// A read takes at most this much, so that a request to stop is seen between reads.
constexpr std::size_t kLargestRead = std::size_t{8} << 20;

bool Stopped(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

template <typename Buffer>
std::size_t ReadInto(int fd, Buffer& buffer, bool stopWhenFull, std::size_t limit,
                     const std::atomic<bool>* stop = nullptr) {
  constexpr std::size_t kElement = sizeof(typename Buffer::value_type);
  std::size_t have = 0;
  for (;;) {
    if (Stopped(stop)) break;
    if (have == buffer.size() * kElement) {
      if (stopWhenFull) break;
      if (have > limit) throw Error("is too large: a source holds at most 2^31 - 1 units");
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, 4096));
    }
    char* at = reinterpret_cast<char*>(buffer.data()) + have;
    const ssize_t got = ::read(fd, at, std::min(kLargestRead, buffer.size() * kElement - have));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error(Reason("read failed", errno));
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > limit) throw Error("is too large: a source holds at most 2^31 - 1 units");
  return have;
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
SourceHead Read(const std::string& path, std::size_t maxUnits, std::size_t threads = 1,
                const std::atomic<bool>* stop = nullptr) {
  struct stat st {};
  const FileDescriptor fd = OpenForReading(path, st);
  const bool regular = S_ISREG(st.st_mode);
  const std::size_t fileUnits = regular ? static_cast<std::size_t>(st.st_size) / 2 : 0;
  if (fileUnits > kMaxUnits) throw Error("is too large: a source holds at most 2^31 - 1 units");
  const bool head = regular && fileUnits > maxUnits;

  // A regular file tells its size; anything else (a pipe) is read until its end.
  SourceHead result;
  SourceUnits& units = result.units;
  if (regular && !head && threads > 1) {
    const std::size_t bytes = static_cast<std::size_t>(st.st_size);
    units.resize(fileUnits + (bytes % 2));  // room for a trailing odd byte, never read
    if (ReadInParallel(fd.get(), reinterpret_cast<char*>(units.data()), bytes, threads, stop) ||
        Stopped(stop)) {
      units.resize(fileUnits);
      FixByteOrder(units);
      result.totalUnits = fileUnits;
      result.totalBytes = bytes;
      return result;
    }
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) throw Error(Reason("read failed", errno));
  }
  units.resize(head ? maxUnits : fileUnits + 1);  // one spare unit, to see a file that grew
  const std::size_t have = ReadInto(fd.get(), units, head, 2 * kMaxUnits + 1, stop);
  units.resize(have / 2);
  if (units.capacity() > units.size() + units.size() / 8 + 4096) units.shrink_to_fit();
  FixByteOrder(units);
  result.totalUnits = head ? fileUnits : units.size();
  result.totalBytes = head ? static_cast<std::size_t>(st.st_size) : have;
  return result;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  struct stat st {};
  const FileDescriptor fd = OpenForReading(path, st);
  std::string bytes(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 0, '\0');
  bytes.resize(ReadInto(fd.get(), bytes, false, 4 * kMaxUnits));
  return bytes;
}

SourceUnits LoadSourceUnits(const std::string& path, std::size_t threads,
                            const std::atomic<bool>* stop) {
  return Read(path, std::numeric_limits<std::size_t>::max(), threads, stop).units;
}

SourceHead LoadSourceHead(const std::string& path, std::size_t maxUnits) {
  return Read(path, maxUnits);
}

}  // namespace mbgen
