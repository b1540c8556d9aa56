#include "base/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace mbgen {
namespace {

// What a file that is neither regular nor a stream is, for the refusal; empty for one
// that may be read.
std::string NotReadable(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "is a device, not a file: only a file or a pipe is read";
  }
  if (S_ISSOCK(mode)) return "is a socket, not a file: only a file or a pipe is read";
  if (!S_ISREG(mode) && !S_ISFIFO(mode)) return "is no file that can be read";
  return {};
}

std::size_t SizeOf(const struct stat& st) {
  return S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
}

// The real path of a path, without opening it; empty when there is none.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

// The descriptor a path of this process's own descriptors names: /dev/stdin, /dev/fd/N,
// /proc/self/fd/N; -1 for any other path.
int OwnDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
    const std::string_view number = std::string_view(path).substr(prefix.size());
    int fd = 0;
    for (const char c : number) {
      if (c < '0' || c > '9' || fd > 100000) return -1;
      fd = fd * 10 + (c - '0');
    }
    return fd;
  }
  return -1;
}

}  // namespace

std::string TooLargeText(std::size_t limit) {
  if (limit == kMaxInputBytes) return "is too large: a source holds at most 2^31 - 1 units";
  return "is too large: more than " + std::to_string(limit) + " bytes";
}

InputFile InputFile::Open(const std::string& path) {
  // Asked before the file is opened: opening a device may already do something, and
  // reading /dev/zero never ends.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw Error(Reason("cannot open", errno));
  if (std::string refusal = NotReadable(st.st_mode); !refusal.empty()) throw Error(refusal);
  // A descriptor of this process (/dev/stdin, /dev/fd/63 from a shell's <(...)) is taken
  // as it is: opened again, a pipe whose writer has finished would wait for a new one.
  const int own = OwnDescriptor(path);
  const int fd = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 0)
                          : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Error(Reason("cannot open", errno));
  InputFile file(fd, false, 0);
  // The name may have come to stand for another file in between.
  if (::fstat(fd, &st) != 0) throw Error(Reason("cannot read", errno));
  if (std::string refusal = NotReadable(st.st_mode); !refusal.empty()) throw Error(refusal);
  file.regular_ = S_ISREG(st.st_mode);
  file.size_ = SizeOf(st);
  return file;
}

InputFile InputFile::OpenInFolder(const std::string& folder, const std::string& name,
                                  const std::string& folderIs) {
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
  const std::string realFolder = RealPath(folder.empty() ? "." : folder);
  const std::string real = RealPath(path);
  if (realFolder.empty() || real.empty()) throw Error(Reason("cannot open", errno));
  const std::string inside = realFolder == "/" ? realFolder : realFolder + "/";
  if (!real.starts_with(inside)) {
    throw Error("leads out of " + folderIs + ", to " + real + "; it is not read");
  }
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) throw Error(Reason("cannot open", errno));
  if (S_ISFIFO(st.st_mode)) throw Error("is a FIFO, not a file: a table is read from a file");
  if (!S_ISREG(st.st_mode)) {
    const std::string refusal = NotReadable(st.st_mode);
    throw Error(refusal.empty() ? "is no regular file" : refusal);
  }
  // Without waiting: should the name have become a FIFO meanwhile, opening it must not
  // block; it is then refused below.
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) throw Error(Reason("cannot open", errno));
  InputFile file(fd, true, 0);
  if (::fstat(fd, &st) != 0) throw Error(Reason("cannot read", errno));
  if (!S_ISREG(st.st_mode)) throw Error("is no regular file");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw Error(Reason("cannot read", errno));
  }
  file.size_ = SizeOf(st);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    regular_ = other.regular_;
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::readAll(std::size_t limit) {
  if (size_ > limit) throw Error(TooLargeText(limit));
  // One byte more than a regular file's size, to see that it has grown.
  std::string bytes(regular_ ? size_ + 1 : 0, '\0');
  bytes.resize(ReadInto(fd_, bytes, false, limit));
  return bytes;
}

}  // namespace mbgen
