#pragma once

#include <cstddef>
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
};

class MemorySink final : public ByteSink {
 public:
  void write(const char* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
  }
  void commit() override { committed = true; }

  std::vector<char> bytes;
  bool committed = false;
};

}  // namespace mbgen
