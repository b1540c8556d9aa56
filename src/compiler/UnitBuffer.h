#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace mbgen {

// A growable run of 16-bit units for the buckets. Unlike a vector it grows with realloc,
// which moves a large block by remapping its pages instead of copying them, so a bucket
// that holds most of a big table never needs its old and new room at once.
class UnitBuffer {
 public:
  UnitBuffer() = default;
  UnitBuffer(const UnitBuffer& other) { *this = other; }
  UnitBuffer& operator=(const UnitBuffer& other) {
    if (this != &other) {
      resize(0);
      append(other.data(), other.size());
    }
    return *this;
  }
  UnitBuffer(UnitBuffer&& other) noexcept
      : units_(other.units_), size_(other.size_), capacity_(other.capacity_) {
    other.units_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  UnitBuffer& operator=(UnitBuffer&& other) noexcept {
    if (this != &other) {
      std::free(units_);
      units_ = other.units_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.units_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  ~UnitBuffer() { std::free(units_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char16_t* data() const { return units_; }
  char16_t* data() { return units_; }
  const char16_t* begin() const { return units_; }
  const char16_t* end() const { return units_ + size_; }
  char16_t operator[](std::size_t i) const { return units_[i]; }
  operator std::u16string_view() const { return {units_, size_}; }

  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > static_cast<std::size_t>(-1) / sizeof(char16_t)) throw std::bad_alloc();
    void* grown = std::realloc(units_, capacity * sizeof(char16_t));
    if (grown == nullptr) throw std::bad_alloc();
    units_ = static_cast<char16_t*>(grown);
    capacity_ = capacity;
  }
  // New units are left as they are: callers write them at once.
  char16_t* grow(std::size_t count) {
    if (size_ + count > capacity_) reserve(std::max(size_ + count, 2 * capacity_));
    char16_t* at = units_ + size_;
    size_ += count;
    return at;
  }
  void append(const char16_t* units, std::size_t count) {
    if (count != 0) std::memcpy(grow(count), units, count * sizeof(char16_t));
  }
  void resize(std::size_t size) {
    if (size > size_) {
      std::memset(grow(size - size_), 0, (size - size_) * sizeof(char16_t));
    } else {
      size_ = size;
    }
  }

 private:
  char16_t* units_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace mbgen
