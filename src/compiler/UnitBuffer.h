#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace mbgen {

// A growable run of 16-bit units for the buckets. Unlike a vector it grows with realloc,
// which moves a large block by remapping its pages instead of copying them, so a bucket
// that holds most of a big table never needs its old and new room at once. It may also
// be given room that someone else owns (a share of one block for all buckets); it then
// never frees that room, and moves out of it into its own when it must grow further.
class UnitBuffer {
 public:
  UnitBuffer() = default;
  UnitBuffer(const UnitBuffer& other) { *this = other; }
  UnitBuffer& operator=(const UnitBuffer& other) {
    if (this != &other) {
      if (!owned_) *this = UnitBuffer();
      resize(0);
      append(other.data(), other.size());
    }
    return *this;
  }
  UnitBuffer(UnitBuffer&& other) noexcept
      : units_(other.units_), size_(other.size_), capacity_(other.capacity_), owned_(other.owned_) {
    other.units_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.owned_ = true;
  }
  UnitBuffer& operator=(UnitBuffer&& other) noexcept {
    if (this != &other) {
      if (owned_) std::free(units_);
      units_ = other.units_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      owned_ = other.owned_;
      other.units_ = nullptr;
      other.size_ = other.capacity_ = 0;
      other.owned_ = true;
    }
    return *this;
  }
  ~UnitBuffer() {
    if (owned_) std::free(units_);
  }

  // Takes `size` units at `room`, owned by someone who keeps them while this buffer uses
  // them, as its content (left as they are) and its whole room; its own room goes.
  void useRoom(char16_t* room, std::size_t size) noexcept {
    if (owned_) std::free(units_);
    units_ = room;
    size_ = capacity_ = size;
    owned_ = false;
  }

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
    if (!owned_) {
      void* own = std::malloc(capacity * sizeof(char16_t));
      if (own == nullptr) throw std::bad_alloc();
      if (size_ != 0) std::memcpy(own, units_, size_ * sizeof(char16_t));
      units_ = static_cast<char16_t*>(own);
      capacity_ = capacity;
      owned_ = true;
      return;
    }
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
  bool owned_ = true;
};

}  // namespace mbgen
