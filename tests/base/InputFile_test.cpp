/*
 * Checks which paths are accepted for reading, how much is taken from a stream, and which files
 * another file may name. Refusals are compared by the exact text of the thrown Error, with the
 * word "opened" standing for success. Files, links, pipes and a FIFO are made for real, so the
 * tests need Linux paths such as /dev/zero and /proc/self/fd.
 */
#include "base/InputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/Error.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

std::string RefusalOf(const std::string& path) {
  try {
    InputFile::Open(path);
  } catch (const Error& e) {
    return e.what();
  }
  return "opened";
}

TEST(InputFile, OnlyAFileOrAStreamIsOpened) {
  test::TempDir dir;
  test::WriteFile(dir / "f.txt", "text");
  fs::create_directory(dir / "folder");
  EXPECT_EQ(RefusalOf((dir / "f.txt").string()), "opened");
  EXPECT_EQ(RefusalOf((dir / "folder").string()), "is a folder, not a file");
  EXPECT_EQ(RefusalOf("/dev/zero"), "is a device, not a file: only a file or a pipe is read");
  EXPECT_EQ(RefusalOf((dir / "none").string()), "cannot open: No such file or directory");
}

// A stream is read to its end, and one past the bound is refused having read no more
// than one byte past it: the rest stays in the pipe.
TEST(InputFile, AStreamPastTheBoundIsRefusedBeforeMoreIsRead) {
  // The bound itself, one byte past it, and far past it: 0 bytes are left for 1001 and 28999 for
  // 30000. Each size must fit in the pipe's buffer, since it is written before anything reads.
  for (const std::size_t written : {std::size_t{1000}, std::size_t{1001}, std::size_t{30000}}) {
    SCOPED_TRACE(written);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string bytes(written, 'x');
    ASSERT_EQ(::write(pipeEnds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(pipeEnds[1]);
    // The path under /proc opens the same pipe again, so pipeEnds[0] can still count what the
    // reader left.
    InputFile file = InputFile::Open("/proc/self/fd/" + std::to_string(pipeEnds[0]));
    EXPECT_FALSE(file.regular());
    if (written <= 1000) {
      EXPECT_EQ(file.readAll(1000), bytes);
    } else {
      EXPECT_THROW(file.readAll(1000), Error);
      int left = 0;
      ASSERT_EQ(::ioctl(pipeEnds[0], FIONREAD, &left), 0);
      EXPECT_EQ(static_cast<std::size_t>(left), written - 1001);
    }
    ::close(pipeEnds[0]);
  }
}

// A table that a file names must lie in that file's folder and be a regular file.
TEST(InputFile, AFileNamedByAFileStaysInItsFolder) {
  test::TempDir dir;
  test::TempDir elsewhere;
  fs::create_directory(dir / "sub");
  test::WriteFile(dir / "sub" / "real", "inside");
  test::WriteFile(elsewhere / "out", "outside");
  fs::create_symlink("sub/real", dir / "near");
  fs::create_symlink(elsewhere / "out", dir / "far");
  fs::create_symlink("/dev/zero", dir / "zero");
  // Nothing opens this FIFO for writing, so an ordinary blocking open would hang the test instead
  // of giving a refusal.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string folder = dir.path().string();
  EXPECT_EQ(InputFile::OpenInFolder(folder, "near").readAll(), "inside");
  const auto refusal = [&](const std::string& name) {
    try {
      InputFile::OpenInFolder(folder, name);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("opened");
  };
  EXPECT_EQ(refusal("far"), "leads out of the dictionary's folder, to " +
                                fs::canonical(elsewhere / "out").string() + "; it is not read");
  // Where the link leads is reported ahead of what it leads to: the text differs from the one for
  // /dev/zero above.
  EXPECT_EQ(refusal("zero"), "leads out of the dictionary's folder, to /dev/zero; it is not read");
  EXPECT_EQ(refusal("fifo"), "is a FIFO, not a file: a table is read from a file");
}

}  // namespace
}  // namespace mbgen
