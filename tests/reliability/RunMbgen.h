#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Fixtures.h"

extern char** environ;

namespace mbgen::test {

// How a run of mbgen ended: its exit status (128 + signal when a signal ended it) and
// what it wrote to standard output and standard error.
struct RunResult {
  int status = -1;
  int signal = 0;  // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Starts the command line as a user would, with standard input empty and its output in
// files of a folder of its own. `prefix` runs it through another program (setpriv).
class MbgenProcess {
 public:
  explicit MbgenProcess(const std::vector<std::string>& args,
                        const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> all = prefix;
    all.push_back(MBGEN_EXE);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (logs_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (logs_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) pid_ = -1;
    EXPECT_EQ(error, 0) << "cannot start " << all[0];
  }
  MbgenProcess(const MbgenProcess&) = delete;
  MbgenProcess& operator=(const MbgenProcess&) = delete;
  ~MbgenProcess() {
    if (pid_ > 0) Finish();
  }

  pid_t pid() const { return pid_; }

  RunResult Finish() {
    RunResult r;
    if (pid_ <= 0) return r;
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    r.out = ReadFile(logs_ / "out");
    r.err = ReadFile(logs_ / "err");
    return r;
  }

 private:
  TempDir logsDir_;
  std::filesystem::path logs_ = logsDir_.path();
  pid_t pid_ = -1;
};

inline RunResult RunMbgen(const std::vector<std::string>& args,
                          const std::vector<std::string>& prefix = {}) {
  return MbgenProcess(args, prefix).Finish();
}

// The names in a folder, hidden ones included, in order.
inline std::vector<std::string> NamesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in a folder and the bytes of each file in it, to tell that a run changed
// nothing there (no file replaced, none left behind).
struct FolderState {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  friend bool operator==(const FolderState&, const FolderState&) = default;
};

inline FolderState StateOf(const TempDir& dir) {
  FolderState s;
  s.names = dir.names();
  for (const std::string& name : s.names) {
    const std::filesystem::path path = dir / name;
    s.contents.push_back(std::filesystem::is_regular_file(path) ? ReadFile(path) : "(not a file)");
  }
  return s;
}

// A source with keys a to z whose text block holds `entries` lines of a word of one to
// four CJK characters and a code of one to four keys a to y, some single characters with
// a second code; the same every time.
inline std::string LargeSource(std::size_t entries) {
  std::u16string text =
      SourceText({u"Name=大", u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz", u"WildChar=z",
                  u"NumRules=0", u"[Text]"});
  text.reserve(text.size() + entries * 10);
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t chars = 1 + next(4);
    for (std::uint32_t c = 0; c < chars; ++c) text += static_cast<char16_t>(0x4E00 + next(20000));
    const std::uint32_t keys = 1 + next(4);
    for (std::uint32_t k = 0; k < keys; ++k) text += static_cast<char16_t>(u'a' + next(25));
    if (chars == 1 && next(4) == 0) text += u" abcd";
    text += u"\r\n";
  }
  return BytesOf(text);
}

// A complete table of a small source, as an earlier run left it.
inline const std::string& EarlierTable() {
  static const std::string table = [] {
    TempDir dir;
    WriteFile(dir / "e.txt",
              BytesOf(SourceText({u"Name=旧", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                  u"NumRules=0", u"[Text]", u"一a", u"丁ab", u"七b"})));
    const RunResult r = MbgenProcess({"compile", "-q", (dir / "e.txt").string()}).Finish();
    if (r.status != 0) throw std::runtime_error("cannot make the earlier table: " + r.err);
    return ReadFile(dir / "e.mb");
  }();
  return table;
}

}  // namespace mbgen::test
