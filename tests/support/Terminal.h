#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// A pseudo-terminal, for the runs whose standard input or output must be a terminal.
namespace mbgen::test {

class Terminal {
 public:
  Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      if (master_ >= 0) ::close(master_);
      throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
      ::close(master_);
      throw std::runtime_error("no pseudo-terminal name");
    }
    path_ = name;
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { ::close(master_); }

  // The terminal's device, for a run to open as its standard input or output.
  const std::string& path() const { return path_; }

  // What was written to the terminal and not read yet, once the writers have ended.
  std::string Drain() {
    std::string bytes;
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, got);
    ::fcntl(master_, F_SETFL, flags);
    return bytes;
  }

 private:
  int master_;
  std::string path_;
};

}  // namespace mbgen::test
