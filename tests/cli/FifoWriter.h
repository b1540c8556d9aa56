#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/Fixtures.h"

namespace mbgen::test {

// Writes `bytes` into the FIFO at `path` from a thread of its own. Its open waits until a
// reader opens the FIFO, so the run that reads it meets the writer at that moment, with no
// time guessed. Should no reader come, the destructor opens the FIFO itself, so that the
// writer's open returns and the thread ends.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string bytes)
      : path_(std::move(path)),
        bytes_(std::move(bytes)),
        thread_([this] { WriteFile(path_, bytes_); }) {}
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
  ~FifoWriter() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    thread_.join();
    if (fd >= 0) ::close(fd);
  }

 private:
  std::string path_;
  std::string bytes_;
  std::thread thread_;
};

}  // namespace mbgen::test
