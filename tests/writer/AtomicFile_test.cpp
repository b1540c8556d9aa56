/*
 * Checks that content written through AtomicFile reaches its path only at commit, and that an
 * object destroyed before that leaves the earlier file and no temporary behind. Each test works in
 * a temporary folder of its own, reads the content back with ReadFile and lists the folder with
 * names(), where a leftover temporary would show as an extra name. The parameterized tests run
 * once for each kind of temporary, while those on links and refusals construct from the path
 * alone. Writes, and a sync where there is one, come before commit.
 */
#include "writer/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/Error.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

using Kind = AtomicFile::Temporary;

class AtomicFileTest : public ::testing::TestWithParam<Kind> {};

TEST_P(AtomicFileTest, AppearsOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = (dir / "t.mb").string();
  test::WriteFile(path, "earlier");
  {
    // The inner block ends the object's life before the folder is listed, so the list also covers
    // what its destructor leaves.
    AtomicFile file(path, GetParam());
    file.write("new", 3);
    EXPECT_EQ(test::ReadFile(path), "earlier");
    file.commit();
  }
  EXPECT_EQ(test::ReadFile(path), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"t.mb"});
}

// Synced, the file is still not in place; dropped then, nothing is left. What is written
// after a sync is in the file that commit puts in place.
TEST_P(AtomicFileTest, ASyncedFileAppearsOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = (dir / "t.mb").string();
  test::WriteFile(path, "earlier");
  {
    AtomicFile file(path, GetParam());
    file.write("new", 3);
    file.sync();
    EXPECT_EQ(test::ReadFile(path), "earlier");
  }
  EXPECT_EQ(test::ReadFile(path), "earlier");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"t.mb"});
  {
    AtomicFile file(path, GetParam());
    file.write("new", 3);
    file.sync();
    // The three bytes of "new" are already written, so the reserved room starts at offset 3, and
    // writeAt fills bytes 3 to 6 to make "new one". The ASSERT also stops the test on an empty
    // optional, before it is dereferenced.
    const std::optional<std::uint64_t> room = file.reserve(4);
    ASSERT_EQ(room, 3u);
    file.writeAt(*room, " one", 4);
    file.commit();
  }
  EXPECT_EQ(test::ReadFile(path), "new one");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"t.mb"});
}

TEST_P(AtomicFileTest, DroppedWithoutCommitLeavesTheEarlierFileAndNothingElse) {
  test::TempDir dir;
  const std::string path = (dir / "t.mb").string();
  test::WriteFile(path, "earlier");
  {
    AtomicFile file(path, GetParam());
    file.write("partial", 7);
  }
  EXPECT_EQ(test::ReadFile(path), "earlier");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"t.mb"});
}

TEST_P(AtomicFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  test::TempDir dir;
  const std::string path = (dir / "t.mb").string();
  test::WriteFile(path, "earlier");
  ::chmod(path.c_str(), 0640);
  AtomicFile file(path, GetParam());
  file.write("x", 1);
  file.commit();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries. 0640 differs from the 0644 a new
  // file gets under the common umask of 022, so a mode that was not carried over would show.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A bare file name is a file of the working folder, and its temporary goes there too.
TEST_P(AtomicFileTest, WritesAFileNamedWithoutAFolder) {
  test::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    AtomicFile file("t.mb", GetParam());
    file.write("new", 3);
    file.commit();
  }
  // The working folder belongs to the whole process, so it is put back before the checks, which
  // reach the file through dir instead.
  std::filesystem::current_path(before);
  EXPECT_EQ(test::ReadFile(dir / "t.mb"), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"t.mb"});
}

// Without this instantiation the TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileTest,
                         ::testing::Values(Kind::UnnamedWherePossible, Kind::Named));

TEST(AtomicFile, WritesThroughALinkAndKeepsTheLink) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "real");
  test::WriteFile(dir / "real" / "t.mb", "earlier");
  std::filesystem::create_symlink(dir / "real" / "t.mb", dir / "link.mb");
  AtomicFile file((dir / "link.mb").string());
  file.write("new", 3);
  file.commit();
  // is_symlink looks at the link itself, so it would fail had commit replaced link.mb with a
  // regular file; ReadFile alone could not tell, as both would read "new".
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mb"));
  EXPECT_EQ(test::ReadFile(dir / "real" / "t.mb"), "new");
  EXPECT_EQ(test::ReadFile(dir / "link.mb"), "new");
}

TEST(AtomicFile, WritesWhereADanglingLinkPointsAndKeepsTheLink) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "real");
  // A relative link is read from its own folder; a chain is followed to its end.
  std::filesystem::create_symlink("real/t.mb", dir / "first.mb");
  std::filesystem::create_symlink("first.mb", dir / "link.mb");
  {
    AtomicFile file((dir / "link.mb").string());
    file.write("new", 3);
    file.commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mb"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "first.mb"));
  // The path runs from link.mb over first.mb to real/t.mb, which did not exist until the commit.
  EXPECT_EQ(test::ReadFile(dir / "real" / "t.mb"), "new");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"first.mb", "link.mb", "real"}));
}

TEST(AtomicFile, RefusesALoopOfLinks) {
  test::TempDir dir;
  std::filesystem::create_symlink("b.mb", dir / "a.mb");
  std::filesystem::create_symlink("a.mb", dir / "b.mb");
  // Each link names the other, so there is no final target, and the constructor throws before
  // anything is written.
  EXPECT_THROW(AtomicFile((dir / "a.mb").string()), Error);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.mb"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.mb", "b.mb"}));
}

TEST(AtomicFile, RefusesAFolderOrAMissingFolder) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "sub.mb");
  EXPECT_THROW(AtomicFile((dir / "sub.mb").string()), Error);
  EXPECT_THROW(AtomicFile((dir / "missing" / "t.mb").string()), Error);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"sub.mb"});
}

}  // namespace
}  // namespace mbgen
