#include "base/SourceUnits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/Fixtures.h"

namespace mbgen {
namespace {

TEST(LoadSourceUnits, ReadsALargeFileInPiecesAsAWhole) {
  // Past the size at which a file is read in pieces, with a trailing odd byte.
  test::TempDir dir;
  std::mt19937 random(3);
  std::string bytes(9 * 1024 * 1024 + 3, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  test::WriteFile(dir / "big.txt", bytes);
  const SourceUnits one = LoadSourceUnits((dir / "big.txt").string(), 1);
  ASSERT_EQ(one.size(), bytes.size() / 2);
  EXPECT_EQ(std::memcmp(one.data(), bytes.data(), bytes.size() - 1), 0);
  for (std::size_t threads : {2u, 3u, 8u}) {
    const SourceUnits many = LoadSourceUnits((dir / "big.txt").string(), threads);
    EXPECT_TRUE(many == one) << threads << " threads";
  }
}

}  // namespace
}  // namespace mbgen
