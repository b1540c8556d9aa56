#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mbgen {

// Where a code-table file goes: a file that is put in place only when complete, or
// memory. commit() is called once, after the last byte, and only for a complete file.
class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;
  virtual void write(const char* data, std::size_t size) = 0;
  virtual void commit() = 0;

  // Room for `size` more bytes after those written so far, which writeAt then fills from
  // any number of threads at once, each byte once, before the next write() or commit().
  // Returns where the room begins; a sink that cannot (the default) returns nothing, and
  // is written in order.
  virtual std::optional<std::uint64_t> reserve(std::uint64_t /*size*/) { return std::nullopt; }
  virtual void writeAt(std::uint64_t /*offset*/, const char* /*data*/, std::size_t /*size*/) {
    throw std::logic_error("the sink has no room written in place");
  }
};

class MemorySink : public ByteSink {
 public:
  void write(const char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
  void commit() override { committed = true; }
  std::optional<std::uint64_t> reserve(std::uint64_t size) override {
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(size));
    return at;
  }
  void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    if (offset > bytes.size() || size > bytes.size() - offset) {
      throw std::out_of_range("a write past the room of the sink");
    }
    std::memcpy(bytes.data() + offset, data, size);
  }

  std::vector<char> bytes;
  bool committed = false;
};

}  // namespace mbgen
