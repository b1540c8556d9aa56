/*
 * Gathers many small writes into few large ones for the sink, which sees bytes only when the
 * buffer fills or flush() is called; nothing flushes on destruction, so callers must flush()
 * before committing the sink or writing to it directly.
 */
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "writer/ByteSink.h"

namespace mbgen {

// Writes 16-bit units and 32-bit values (low half first) little-endian through a large
// buffer into a sink.
class UnitWriter {
 public:
  // The sink is held by reference and must outlive the writer. bufferSize must be at least 2,
  // since put16 stores two bytes right after a flush.
  explicit UnitWriter(ByteSink& sink, std::size_t bufferSize = 1 << 20) : sink_(sink) {
    buffer_.resize(bufferSize);
  }

  void put16(std::uint16_t value) {
    if (used_ + 2 > buffer_.size()) flush();
    buffer_[used_++] = static_cast<char>(value & 0xFF);
    buffer_[used_++] = static_cast<char>(value >> 8);
  }
  // 0x00012345 goes out as the bytes 45 23 01 00.
  void put32(std::uint32_t value) {
    put16(static_cast<std::uint16_t>(value & 0xFFFF));
    put16(static_cast<std::uint16_t>(value >> 16));
  }
  void putUnits(std::span<const char16_t> units) {
    if constexpr (std::endian::native == std::endian::little) {
      const char* data = reinterpret_cast<const char*>(units.data());
      std::size_t size = units.size_bytes();
      // Input larger than the room left is split across flushes; a buffer filled exactly by the
      // last piece waits for the next call.
      while (size > 0) {
        if (used_ == buffer_.size()) flush();
        const std::size_t n = std::min(size, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, data, n);
        used_ += n;
        data += n;
        size -= n;
      }
    } else {
      for (char16_t u : units) put16(u);
    }
  }
  // One entry record (a few units): a copy into the buffer while it has room.
  void putRecord(const char16_t* units, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
      const std::size_t bytes = count * sizeof(char16_t);
      // A record that does not fit falls through to putUnits, which splits it.
      if (used_ + bytes <= buffer_.size()) {
        std::memcpy(buffer_.data() + used_, units, bytes);
        used_ += bytes;
        return;
      }
    }
    putUnits(std::span(units, count));
  }
  void flush() {
    if (used_ != 0) sink_.write(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  ByteSink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace mbgen
