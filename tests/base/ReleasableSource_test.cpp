#include "base/ReleasableSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

constexpr std::size_t kBlock = ReleasableSource::kBlockUnits;

// Random bytes past the size from which a source is given back, with a trailing odd
// byte, so that its last block is short.
std::string LargeBytes() {
  std::mt19937 random(5);
  std::string bytes(9 * 1024 * 1024 + 2 * 1000 + 1, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::u16string_view Units(const std::string& bytes) {
  return {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
}

// Overwrites bytes of a file in place, its size kept.
void Overwrite(const std::filesystem::path& path, std::size_t at, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ReleasableSource, ReadsGivenBackBlocksAgainAsTheyWere) {
  test::TempDir dir;
  const std::string bytes = LargeBytes();
  test::WriteFile(dir / "big.txt", bytes);
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ReleasableSource source((dir / "big.txt").string(), threads);
    ASSERT_TRUE(source.releasable());
    ASSERT_EQ(source.units(), Units(bytes));
    ASSERT_EQ(source.blockCount(), (bytes.size() / 2 + kBlock - 1) / kBlock);
    EXPECT_FALSE(source.released());

    // Only whole pages go: a range within one page gives back nothing.
    EXPECT_EQ(source.release(10, 1000), 10u);
    EXPECT_FALSE(source.released());
    const std::size_t end = source.release(1000, 3 * 1024 * 1024 + 100);
    EXPECT_TRUE(source.released());
    EXPECT_EQ(end, 3u * 1024 * 1024);  // up to the page that holds the unit 100 past it
    EXPECT_EQ(source.units()[1024 * 1024 + 5], u'\0');
    EXPECT_EQ(source.units()[end], Units(bytes)[end]);  // the page after is held

    // Every block, the short last one too, from the file.
    std::vector<char16_t> again(source.blockCount() * kBlock);
    source.readBlocks(0, source.blockCount(), again.data());
    EXPECT_EQ(std::u16string_view(again.data(), bytes.size() / 2), Units(bytes));
    source.readBlocks(source.blockCount() - 1, source.blockCount(), again.data());
    EXPECT_EQ(std::u16string_view(again.data(), bytes.size() / 2 % kBlock),
              Units(bytes).substr((source.blockCount() - 1) * kBlock));

    // To the end gives back the last page whole; restore reads everything again.
    EXPECT_EQ(source.release(end, bytes.size() / 2), bytes.size() / 2);
    source.restore();
    EXPECT_FALSE(source.released());
    EXPECT_EQ(source.units(), Units(bytes));
  }
}

TEST(ReleasableSource, RefusesAFileThatHasChangedSinceItWasRead) {
  const std::string bytes = LargeBytes();
  struct Change {
    const char* what;
    void (*make)(const std::filesystem::path&);
  };
  const Change changes[] = {
      {"one byte", [](const std::filesystem::path& p) { Overwrite(p, 5 * kBlock + 7, "\x01"); }},
      {"shorter", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 200000); }},
      {"the same bytes moved",
       [](const std::filesystem::path& p) {
         std::string moved = test::ReadFile(p);
         std::rotate(moved.begin(), moved.begin() + 2, moved.end());
         test::WriteFile(p, moved);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    test::TempDir dir;
    test::WriteFile(dir / "big.txt", bytes);
    ReleasableSource source((dir / "big.txt").string(), 2);
    source.release(0, bytes.size() / 2);
    change.make(dir / "big.txt");
    std::vector<char16_t> again(source.blockCount() * kBlock);
    try {
      source.readBlocks(0, source.blockCount(), again.data());
      ADD_FAILURE() << "read a changed file";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("the source has changed while it was read"),
                std::string::npos)
          << e.what();
    }
    EXPECT_THROW(source.restore(), Error);
  }
  // A block that has not changed still reads, beside one that has.
  test::TempDir dir;
  test::WriteFile(dir / "big.txt", bytes);
  ReleasableSource source((dir / "big.txt").string());
  Overwrite(dir / "big.txt", 5 * kBlock * 2 + 3, "\x7F");
  std::vector<char16_t> again(kBlock);
  EXPECT_NO_THROW(source.readBlocks(4, 5, again.data()));
  EXPECT_THROW(source.readBlocks(5, 6, again.data()), Error);
}

TEST(ReleasableSource, OnlyHoldsASmallSourceOrAStream) {
  test::TempDir dir;
  const std::string small(4000, 'a');
  test::WriteFile(dir / "small.txt", small);
  ReleasableSource source((dir / "small.txt").string());
  EXPECT_FALSE(source.releasable());
  EXPECT_EQ(source.release(0, 2000), 0u);
  EXPECT_FALSE(source.released());
  EXPECT_EQ(source.units(), Units(small));

  const std::filesystem::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = LargeBytes();
  std::thread writer([&] { test::WriteFile(fifo, large); });
  ReleasableSource stream(fifo.string(), 2);
  writer.join();
  EXPECT_FALSE(stream.releasable());
  stream.release(0, stream.units().size());
  EXPECT_EQ(stream.units(), Units(large));
}

}  // namespace
}  // namespace mbgen
