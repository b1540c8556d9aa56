#include "writer/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <random>

#include "base/Error.h"

namespace mbgen {
namespace {

// The folder that holds the file at path: "." for a bare file name.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : ".";
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s(8, '0');
  for (char& c : s) c = kDigits[random() % 36];
  return s;
}

// A link at the output path is written through, as an overwrite would: the table goes
// where the link points, a file there or none yet, and the link stays. A chain of links
// is followed as far as the kernel follows one.
std::string ThroughLinks(std::string path) {
  constexpr int kMostLinks = 40;
  std::filesystem::path at(path);
  for (int links = 0;; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) break;
    if (links == kMostLinks) throw Error(Reason("cannot follow the output path", ELOOP));
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) throw Error(Reason("cannot follow the output path", error.value()));
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  if (at == path) return path;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(at, error);
  return error ? at.string() : resolved.string();
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Temporary kind)
    : path_(ThroughLinks(std::move(path))), folder_(FolderOf(path_)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error("the output path is a folder");
    // A device or a pipe would be replaced by the new file, not written to.
    if (!S_ISREG(st.st_mode)) throw Error("the output path is not a regular file");
    // A file the user may not write stays as it is, as a plain overwrite would.
    if (::access(path_.c_str(), W_OK) != 0) throw Error(Reason("cannot replace the output", errno));
  }
  if (kind == Temporary::UnnamedWherePossible) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      unnamed_ = true;
      return;
    }
    // Filesystems without unnamed files answer one of these; fall back to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      throw Error(Reason("cannot create the output in " + folder_, errno));
    }
  }
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    tempPath_ = temporaryName();
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    tempPath_.clear();
    throw Error(Reason("cannot create the output in " + folder_, errno));
  }
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

namespace {

// Writes all of data at offset, leaving the file's position; threads may write parts at once.
void WriteAllAt(int fd, std::uint64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - size) {
      throw Error(Reason("cannot write the output", EFBIG));
    }
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(Reason("cannot write the output", errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

std::optional<std::uint64_t> AtomicFile::reserve(std::uint64_t size) {
  if (fd_ < 0) throw Error("the output is closed");
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - written_) {
    throw Error(Reason("cannot write the output", EFBIG));
  }
  const std::uint64_t at = written_;
  synced_ = false;  // the room is filled before the next write() or commit()
  // What is written in order goes on past the room.
  if (::lseek(fd_, static_cast<off_t>(written_ + size), SEEK_SET) < 0) {
    throw Error(Reason("cannot write the output", errno));
  }
  written_ += size;
  return at;
}

void AtomicFile::writeAt(std::uint64_t offset, const char* data, std::size_t size) {
  if (fd_ < 0) throw Error("the output is closed");
  if (offset > written_ || size > written_ - offset) {
    throw Error("a write past the room of the output");
  }
  WriteAllAt(fd_, offset, data, size);
  // As for write(): the disk may take this part while the others are made.
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
}

void AtomicFile::write(const char* data, std::size_t size) {
  if (fd_ < 0) throw Error("the output is closed");
  synced_ = false;
  // In order, through the file's position, which thus tells how far the file is written.
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(Reason("cannot write the output", errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  // The disk takes what is written so far while the rest is made, so that the sync at the
  // end waits for less. Only advice: the sync tells what goes wrong.
  constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;
  if (written_ - writebackFrom_ >= kWritebackStep) {
    ::sync_file_range(fd_, static_cast<off_t>(writebackFrom_),
                      static_cast<off_t>(written_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = written_;
  }
}

// A hidden name beside the output, not yet taken (most likely): .NAME.XXXXXXXX.tmp.
std::string AtomicFile::temporaryName() const {
  const std::string hidden =
      "." + std::filesystem::path(path_).filename().string() + "." + RandomSuffix() + ".tmp";
  return (std::filesystem::path(folder_) / hidden).string();
}

// Gives the unnamed file a hidden name in the folder, so that rename can put it in place.
std::string AtomicFile::linkTemporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = temporaryName();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno == EEXIST) continue;
    if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    throw Error(Reason("cannot put the output in place", errno));
  }
  throw Error("cannot put the output in place: no free temporary name");
}

void AtomicFile::sync() {
  if (fd_ < 0) throw Error("the output is closed");
  // Keep the permissions of the file being replaced.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
  if (::fdatasync(fd_) != 0) throw Error(Reason("cannot write the output", errno));
  synced_ = true;
}

void AtomicFile::commit() {
  if (fd_ < 0) throw Error("the output is closed");
  if (!synced_) sync();
  if (unnamed_) tempPath_ = linkTemporary();
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    throw Error(Reason("cannot put the output in place", errno));
  }
  tempPath_.clear();
  if (::close(fd_) != 0) {
    fd_ = -1;
    throw Error(Reason("cannot write the output", errno));
  }
  fd_ = -1;
}

}  // namespace mbgen
