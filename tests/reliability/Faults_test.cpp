// Faults around a run of `mbgen compile`: an output folder that cannot be written, an
// output path that is no file, a full filesystem, and a process killed or interrupted at
// any moment of a large compile. Each time the tool says what happened, the table that
// was at the output path is byte for byte what it was (or, after a complete run, the
// complete new one), and no temporary file is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunMbgen.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::SourceText;

// A mount made for one test and undone with it. Tests run as root in CI; elsewhere the
// faults that need one are skipped.
class Mount {
 public:
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() { ::umount2(dir_.c_str(), MNT_DETACH); }

  // A filesystem of `bytes` bytes at dir; none when this process may not mount.
  static std::unique_ptr<Mount> Tmpfs(const fs::path& dir, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
    return std::unique_ptr<Mount>(new Mount(dir));
  }
  // The folder mounted over itself, read-only.
  static std::unique_ptr<Mount> ReadOnly(const fs::path& dir) {
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
    std::unique_ptr<Mount> m(new Mount(dir));
    const unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    if (::mount(nullptr, dir.c_str(), nullptr, flags, nullptr) != 0) return nullptr;
    return m;
  }

 private:
  explicit Mount(fs::path dir) : dir_(std::move(dir)) {}
  fs::path dir_;
};

// A fault made ready: where the output goes, and what keeps the fault in place.
struct Prepared {
  std::string output;
  std::unique_ptr<Mount> mount;
  std::string skip;    // why the fault cannot be made here
  std::string reason;  // what the run must say, where it depends on how the fault was made
};

struct Fault {
  const char* name;
  // Makes the fault in `folder`, an empty folder of its own that an earlier table may
  // already be placed in; returns where the output goes.
  std::function<Prepared(const fs::path& folder)> make;
  bool earlierTable;    // a table from an earlier run stands at the output path
  bool largeSource;     // a source whose table takes more than a megabyte
  std::string message;  // what standard error says, after "mbgen: SOURCE: error: "
};

void PlaceEarlierTable(const fs::path& folder) {
  test::WriteFile(folder / "t.mb", test::EarlierTable());
}

// The folder made read-only to the run: by a read-only mount as root, or by its
// permissions for any other user.
Prepared ReadOnlyFolder(const fs::path& folder, bool earlier) {
  Prepared p;
  if (earlier) PlaceEarlierTable(folder);
  p.output = (folder / "t.mb").string();
  if (::geteuid() != 0) {
    // The table itself stays writable: the run finds out when it makes its temporary.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    p.reason = "cannot create the output in " + folder.string() + ": Permission denied";
  } else if (!(p.mount = Mount::ReadOnly(folder))) {
    p.skip = "root may not mount here, and root writes into any folder";
  }
  return p;
}

const std::vector<Fault>& FaultCases() {
  static const std::vector<Fault> faults = {
      {"ReadOnlyFolderWithAnEarlierTable",
       [](const fs::path& folder) { return ReadOnlyFolder(folder, true); }, true, false,
       "cannot replace the output: "},
      {"ReadOnlyFolderWithoutATable",
       [](const fs::path& folder) { return ReadOnlyFolder(folder, false); }, false, false,
       "cannot create the output in "},
      {"OutputPathIsAFolder",
       [](const fs::path& folder) {
         fs::create_directory(folder / "t.mb");
         return Prepared{(folder / "t.mb").string(), nullptr, "", ""};
       },
       false, false, "the output path is a folder"},
      {"OutputPathIsAPipe",
       [](const fs::path& folder) {
         Prepared p{(folder / "t.mb").string(), nullptr, "", ""};
         if (::mkfifo(p.output.c_str(), 0644) != 0) p.skip = "cannot make a pipe";
         return p;
       },
       false, false, "the output path is not a regular file"},
      {"OutputPathIsADevice",
       [](const fs::path& folder) {
         // The device /dev/full, made again in the folder.
         Prepared p{(folder / "t.mb").string(), nullptr, "", ""};
         if (::mknod(p.output.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
           p.skip = "may not make a device here";
         return p;
       },
       false, false, "the output path is not a regular file"},
      {"NoSpaceLeft",
       [](const fs::path& folder) {
         Prepared p;
         p.output = (folder / "t.mb").string();
         p.mount = Mount::Tmpfs(folder, 1 << 20);
         if (!p.mount)
           p.skip = "may not mount a small filesystem here";
         else
           PlaceEarlierTable(folder);
         return p;
       },
       true, true, "cannot write the output: No space left on device"},
  };
  return faults;
}

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, SayWhatHappenedAndLoseNothing) {
  const Fault& f = GetParam();
  test::TempDir work;
  const fs::path folder = work / "out";
  fs::create_directory(folder);
  const std::string source = (work / "t.txt").string();
  test::WriteFile(
      source, f.largeSource
                  ? test::LargeSource(200'000)
                  : BytesOf(SourceText({u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                        u"NumRules=0", u"[Text]", u"一a", u"七b"})));
  Prepared p = f.make(folder);
  if (!p.skip.empty()) GTEST_SKIP() << p.skip;
  const std::vector<std::string> before =
      fs::is_directory(folder) ? test::NamesOf(folder) : std::vector<std::string>();

  const test::RunResult r = test::RunMbgen({"compile", "-q", source, "-o", p.output});
  std::error_code ignored;  // a folder made read-only by its permissions may go again
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);

  EXPECT_EQ(r.status, 3) << r.err;
  const std::string said =
      "mbgen: " + source + ": error: " + (p.reason.empty() ? f.message : p.reason);
  EXPECT_NE(r.err.find(said), std::string::npos) << "wanted: " << said << "\ngot: " << r.err;
  EXPECT_NE(r.err.find("; nothing was written"), std::string::npos) << r.err;
  EXPECT_EQ(test::NamesOf(folder), before) << "a file was left behind or removed";
  if (f.earlierTable) {
    EXPECT_EQ(test::ReadFile(p.output), test::EarlierTable()) << "the earlier table changed";
  } else if (fs::exists(p.output)) {
    EXPECT_FALSE(fs::is_regular_file(p.output)) << "what stood at the output path was replaced";
  }
}

INSTANTIATE_TEST_SUITE_P(Output, Faults, ::testing::ValuesIn(FaultCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The descriptor by which the process writes its output's temporary file in the folder: one
// that leads into the folder but not yet to the output's own name (the unnamed temporary
// shows as "FOLDER/#NUMBER (deleted)"). -1 when there is none.
int TemporaryOutput(pid_t pid, const fs::path& folder, const fs::path& output) {
  std::error_code ignored;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    const fs::path target = fs::read_symlink(fd.path(), ignored);
    if (target.string().rfind(folder.string() + "/", 0) == 0 && target != output) {
      return std::stoi(fd.path().filename().string());
    }
  }
  return -1;
}

// How far the process has written through descriptor fd.
std::uint64_t WrittenThrough(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("pos:", 0) == 0) return std::stoull(line.substr(4));
  }
  return 0;
}

// Waits until the run writes its output with more than `ahead` bytes still to come, and
// stops the process there (SIGSTOP), so that nothing moves while the signal is sent. The
// writer hands the table over through a buffer of a megabyte and asks for the termination
// flag before each entry, so with more than that still to write it will ask again. Returns
// whether the process is stopped at such a moment; false when the run ended first.
bool FreezeWhileWriting(pid_t pid, const fs::path& folder, const fs::path& output,
                        std::uint64_t tableSize, std::chrono::steady_clock::duration limit) {
  constexpr std::uint64_t kAhead = 2u << 20;
  auto writing = [&] {
    const int fd = TemporaryOutput(pid, folder, output);
    return fd >= 0 && WrittenThrough(pid, fd) + kAhead < tableSize;
  };
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!writing()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  ::kill(pid, SIGSTOP);
  int status = 0;
  while (::waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  // Stopped, the process shows where it is for sure.
  return WIFSTOPPED(status) && writing();
}

// A compile of a large source, stopped by a signal at moments spread over its run, and
// once while its output is open. Whatever the moment, the output path holds the earlier
// table or the complete new one, and nothing else is in the folder.
class Stopped : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    test::WriteFile(source(), test::LargeSource(1'000'000));
    fs::create_directory(fresh());
    const auto start = std::chrono::steady_clock::now();
    const test::RunResult r =
        test::RunMbgen({"compile", "-q", source(), "-o", (fresh() / "t.mb").string()});
    run_ = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.status, 0) << r.err;
    newTable_ = test::ReadFile(fresh() / "t.mb");
    fs::create_directory(out());
  }

  // Runs the compile over the earlier table and stops it; `when` waits for the moment.
  // Returns whether the earlier table survived (the run had not finished).
  bool StopAt(const std::function<void(pid_t)>& when, std::vector<std::string> options = {}) {
    PlaceEarlierTable(out());
    std::vector<std::string> args{"compile", "-q", source(), "-o", (out() / "t.mb").string()};
    args.insert(args.end(), options.begin(), options.end());
    test::MbgenProcess run(args);
    // Ctrl-C counts from the moment the program listens for it.
    while (GetParam() == SIGINT && !test::CatchesInterrupt(run.pid())) std::this_thread::yield();
    when(run.pid());
    ::kill(run.pid(), GetParam());
    ::kill(run.pid(), SIGCONT);  // a process that `when` stopped takes the signal now
    const test::RunResult r = run.Finish();
    EXPECT_EQ(test::NamesOf(out()), std::vector<std::string>{"t.mb"});
    const std::string table = test::ReadFile(out() / "t.mb");
    const bool earlier = table == test::EarlierTable();
    EXPECT_TRUE(earlier || table == newTable_) << "the table at the output path is damaged";
    if (GetParam() == SIGKILL) {
      EXPECT_TRUE(r.signal == SIGKILL || r.status == 0) << r.status;
    } else if (earlier) {
      // Ctrl-C: the run stops at its next termination point and says so.
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 130) << r.err;
      EXPECT_NE(r.err.find("interrupted; nothing was written"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
    }
    moments_ += earlier ? " earlier" : " new";
    return earlier;
  }

  std::string source() const { return (work_ / "t.txt").string(); }
  fs::path fresh() const { return work_ / "fresh"; }
  fs::path out() const { return work_ / "out"; }

  test::TempDir work_;
  std::chrono::steady_clock::duration run_{};
  std::string newTable_;
  std::string moments_;  // what each stop left, for the log
};

TEST_P(Stopped, AtAnyMomentTheEarlierTableOrTheNewOneStands) {
  int survived = 0;
  for (int eighth = 0; eighth < 8; ++eighth) {
    survived += StopAt([&](pid_t) { std::this_thread::sleep_for(run_ * eighth / 8); });
  }
  EXPECT_GT(survived, 0) << "every stop came after the end of the run";

  // While the output is being written, with more of it to come: the earlier table stands
  // whichever the signal. A run may end before it is seen writing; then another is tried.
  // On one thread, whose writer hands the entries over in order: the file's position then
  // tells how far it is (threads place their parts with positioned writes, the position
  // past them all at once).
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    const bool earlier = StopAt(
        [&](pid_t pid) {
          caught = FreezeWhileWriting(pid, out(), out() / "t.mb", newTable_.size(),
                                      10 * run_ + std::chrono::seconds(5));
        },
        {"-j", "1"});
    if (caught) {
      EXPECT_TRUE(earlier) << "stopped while writing, yet the table was replaced";
    }
  }
  if (!caught) std::cout << "note: no run was seen while its output was being written\n";
  std::cout << "a run takes " << std::chrono::duration<double>(run_).count()
            << " s; the stops left:" << moments_ << "\n";
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, ::testing::Values(SIGKILL, SIGINT),
                         [](const auto& test) {
                           return std::string(test.param == SIGKILL ? "Kill" : "Interrupt");
                         });

}  // namespace
}  // namespace mbgen
