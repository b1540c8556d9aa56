// Writes UTF-16LE text to a file through a buffer of 1 MB, for the programs that generate the
// benchmark's sources. A failed write ends the program with a message naming it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

class Utf16LeWriter {
 public:
  // `program` names the program in the message of a failed write.
  Utf16LeWriter(std::FILE* file, const char* program) : file_(file), program_(program) {}
  ~Utf16LeWriter() { flush(); }
  Utf16LeWriter(const Utf16LeWriter&) = delete;
  Utf16LeWriter& operator=(const Utf16LeWriter&) = delete;

  void unit(char16_t u) {
    buffer_.push_back(static_cast<char>(u & 0xFF));
    buffer_.push_back(static_cast<char>(u >> 8));
    if (buffer_.size() >= (1 << 20)) flush();
  }
  void text(std::u16string_view s) {
    for (char16_t u : s) unit(u);
  }
  // The text and CR LF.
  void line(std::u16string_view s) {
    text(s);
    text(u"\r\n");
  }
  void repeat(std::u16string_view s, long long times) {
    for (long long i = 0; i < times; ++i) text(s);
  }
  void flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      const int error = errno;
      std::fprintf(stderr, "%s: write: %s\n", program_, std::strerror(error));
      std::exit(1);
    }
    buffer_.clear();
  }

 private:
  std::FILE* file_;
  const char* program_;
  std::vector<char> buffer_;
};
