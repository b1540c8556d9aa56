#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "base/Error.h"

namespace mbgen {

// The most bytes any input is read to: a source holds at most 2^31 - 1 units, and no
// table, and no text that becomes a source, is read past what such a source would take.
inline constexpr std::size_t kMaxInputBytes =
    2 * static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) + 1;

// A file opened for reading once. Only what ends is read: a regular file, or a stream
// (a pipe, a FIFO, standard input as /dev/stdin), which is read once to its end. A
// folder, a device (/dev/zero, a terminal) or a socket is refused before it is opened,
// with the reason. Throws Error: "cannot open: ...", "is a folder, not a file",
// "is a device, not a file", ...
class InputFile {
 public:
  // A file the user names.
  static InputFile Open(const std::string& path);

  // A file that another file names: `name` in `folder`. It must be a regular file whose
  // real path stays inside the folder (a symbolic link within it is fine; one leading out
  // is refused, naming where it leads); a FIFO or a device is refused without being opened
  // for reading. `folderIs` names the folder in that refusal.
  static InputFile OpenInFolder(const std::string& folder, const std::string& name,
                                const std::string& folderIs = "the dictionary's folder");

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  int fd() const { return fd_; }
  bool regular() const { return regular_; }
  // The size of a regular file when it was opened; 0 for a stream.
  std::size_t size() const { return size_; }

  // The rest of the file, read to its end, at most `limit` bytes: a longer file is
  // refused ("is too large") having read no more than limit + 1 bytes, and having held no
  // more memory than that.
  std::string readAll(std::size_t limit = kMaxInputBytes);

 private:
  InputFile(int fd, bool regular, std::size_t size) : fd_(fd), regular_(regular), size_(size) {}

  int fd_ = -1;
  bool regular_ = false;
  std::size_t size_ = 0;
};

// The words of a refusal for a file of more than `limit` bytes.
std::string TooLargeText(std::size_t limit);

// A read takes at most this much, so that a request to stop is seen between reads.
inline constexpr std::size_t kLargestRead = std::size_t{8} << 20;

// Reads from fd into `buffer` (sized beforehand; its elements are 1 or 2 bytes) until
// the end of the file, or only until it is full when `stopWhenFull`. The buffer grows to
// at most limit + 1 bytes: past `limit` the file is refused (TooLargeText) before more is
// read or held. Returns the bytes read. Once `stop` is set, reading ends at the next read.
template <typename Buffer>
std::size_t ReadInto(int fd, Buffer& buffer, bool stopWhenFull, std::size_t limit,
                     const std::atomic<bool>* stop = nullptr) {
  constexpr std::size_t kElement = sizeof(typename Buffer::value_type);
  const std::size_t room = limit / kElement + 1;  // elements enough for limit + 1 bytes
  std::size_t have = 0;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    if (have > limit) throw Error(TooLargeText(limit));
    if (have == buffer.size() * kElement) {
      if (stopWhenFull) break;
      buffer.resize(std::min(room, std::max<std::size_t>(buffer.size() * 2, 4096)));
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
  if (have > limit) throw Error(TooLargeText(limit));
  return have;
}

}  // namespace mbgen
