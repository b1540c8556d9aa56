/*
 * Checks that paths are compared by the file they lead to, and that an output which is also an
 * input is reported. The fixture gives one file several names, beside a second file with equal
 * bytes and a link to nothing.
 */
#include "base/SameFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace mbgen {
namespace {

namespace fs = std::filesystem;

class SameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("mbgen-samefile-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "a") << "a";
    std::ofstream(dir_ / "b") << "a";  // the same bytes, another file
    fs::create_hard_link(dir_ / "a", dir_ / "hard");
    fs::create_symlink("a", dir_ / "soft");
    fs::create_symlink("none", dir_ / "dangling");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(SameFile, IsOneFileByDeviceAndInodeWhateverTheName) {
  EXPECT_TRUE(IsSameFile(at("a"), at("a")));
  EXPECT_TRUE(IsSameFile(at("a"), (dir_ / "." / "a").string()));
  EXPECT_TRUE(IsSameFile(at("a"), at("hard")));
  EXPECT_TRUE(IsSameFile(at("soft"), at("a")));
  EXPECT_FALSE(IsSameFile(at("a"), at("b")));
  // A path that leads to nothing matches nothing, not even itself.
  EXPECT_FALSE(IsSameFile(at("missing"), at("missing")));
  EXPECT_FALSE(IsSameFile(at("dangling"), at("a")));

  EXPECT_EQ(OutputIsAnInput(at("b"), {at("a")}), std::nullopt);
  EXPECT_EQ(OutputIsAnInput(at("new"), {at("a")}), std::nullopt);
  // The match is the second input, so looking at the first alone would miss it. The same path and
  // another name for it get different messages.
  EXPECT_EQ(OutputIsAnInput(at("a"), {at("b"), at("a")}),
            "the output " + at("a") + " is the input itself; nothing was written");
  EXPECT_EQ(OutputIsAnInput(at("soft"), {at("b"), at("a")}), "the output " + at("soft") +
                                                                 " is the same file as the input " +
                                                                 at("a") + "; nothing was written");
}

}  // namespace
}  // namespace mbgen
