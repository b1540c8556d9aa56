#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

extern char** environ;

// Runs the built command line, MBGEN_EXE, for tests of what a user sees.
namespace mbgen::test {

// How a run of mbgen ended: its exit status (128 + signal when a signal ended it) and
// what it wrote to standard output and standard error.
struct RunResult {
  int status = -1;
  int signal = 0;  // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Where a run's standard input comes from and, when not to a file of the run's own, where
// its standard output goes (a terminal, for the refusals that depend on one).
struct Redirect {
  std::string input = "/dev/null";
  std::string output;
  std::string error;  // likewise for standard error
};

// Starts a program (the first of `argv`, looked up on PATH) with standard input empty (or
// `redirect`'s) and its output in files of a folder of its own.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv, const Redirect& redirect = {}) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = redirect.output.empty() ? (logs_ / "out").string() : redirect.output;
    posix_spawn_file_actions_addopen(&actions, 0, redirect.input.c_str(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0644);
    const std::string err = redirect.error.empty() ? (logs_ / "err").string() : redirect.error;
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0644);
    const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) pid_ = -1;
    EXPECT_EQ(error, 0) << "cannot start " << argv[0];
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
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
    if (std::filesystem::exists(logs_ / "out")) r.out = ReadFile(logs_ / "out");
    if (std::filesystem::exists(logs_ / "err")) r.err = ReadFile(logs_ / "err");
    return r;
  }

 private:
  TempDir logsDir_;
  std::filesystem::path logs_ = logsDir_.path();
  pid_t pid_ = -1;
};

// The command line as a user would start it; `prefix` runs it through another program
// (setpriv).
class MbgenProcess : public ChildProcess {
 public:
  explicit MbgenProcess(const std::vector<std::string>& args,
                        const std::vector<std::string>& prefix = {}, const Redirect& redirect = {})
      : ChildProcess(WithMbgen(args, prefix), redirect) {}

 private:
  static std::vector<std::string> WithMbgen(const std::vector<std::string>& args,
                                            const std::vector<std::string>& prefix) {
    std::vector<std::string> all = prefix;
    all.push_back(MBGEN_EXE);
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
};

// Runs another program (a peer's compiler) to its end.
inline RunResult RunProgram(const std::vector<std::string>& argv) {
  return ChildProcess(argv).Finish();
}

inline RunResult RunMbgen(const std::vector<std::string>& args,
                          const std::vector<std::string>& prefix = {},
                          const Redirect& redirect = {}) {
  return MbgenProcess(args, prefix, redirect).Finish();
}

// Whether the process has a handler for SIGINT yet, from its status in /proc.
inline bool CatchesInterrupt(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
    }
  }
  return false;
}

}  // namespace mbgen::test
