#pragma once

#include <cstdint>
#include <string>

#include "writer/ByteSink.h"

namespace mbgen {

// A file that appears at its path only when complete. The bytes go to an unnamed
// temporary file in the same folder (or, where the filesystem has none, a hidden named
// one), which commit() makes durable and renames over the path in one step. Until then
// an earlier file at the path is untouched; dropped without commit, nothing is left.
class AtomicFile final : public ByteSink {
 public:
  enum class Temporary { UnnamedWherePossible, Named };
  // Throws Error when the file cannot be created.
  explicit AtomicFile(std::string path, Temporary kind = Temporary::UnnamedWherePossible);
  ~AtomicFile() override;

  void write(const char* data, std::size_t size) override;
  // Makes what is written durable (the sync of commit(), which then only puts the file in
  // place): a caller may finish other work after the sync before the file appears.
  void sync();
  void commit() override;
  // The room is a stretch of the file past what is written, filled with positioned
  // writes, which any number of threads may make at once.
  std::optional<std::uint64_t> reserve(std::uint64_t size) override;
  void writeAt(std::uint64_t offset, const char* data, std::size_t size) override;

 private:
  void discard() noexcept;
  std::string temporaryName() const;
  std::string linkTemporary();

  std::string path_;
  std::string folder_;
  std::string tempPath_;  // the named temporary file, when there is one
  int fd_ = -1;
  bool unnamed_ = false;
  bool synced_ = false;
  std::uint64_t written_ = 0;        // bytes written so far, the room reserved included
  std::uint64_t writebackFrom_ = 0;  // where the writeback not yet asked for begins
};

}  // namespace mbgen
