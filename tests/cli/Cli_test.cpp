// The command line as a user meets it: exit status, standard output and standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/ToolFixtures.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using test::SourceText;

using test::CatchesInterrupt;
using test::MbgenProcess;
using Outcome = test::RunResult;

class Cli : public ::testing::Test {
 protected:
  Outcome Mbgen(const std::vector<std::string>& args) { return test::RunMbgen(args); }

  std::string Source(std::initializer_list<std::u16string_view> lines,
                     const std::string& name = "t.txt") {
    const std::string path = (work / name).string();
    test::WriteFile(path, test::BytesOf(SourceText(lines)));
    return path;
  }
  std::string Good(const std::string& name = "t.txt") {
    const std::string path = (work / name).string();
    test::WriteFile(path, test::BytesOf(test::WorkedExample()));
    return path;
  }
  test::TempDir work;
};

TEST_F(Cli, CompileSaysOneLineUnlessAskedForMoreOrLess) {
  struct Case {
    std::vector<std::string> options;
    std::string before;  // standard output before the result line
    bool resultLine;
  };
  const std::string source = Good();
  const std::string result = (work / "t.mb").string() + ": 4 entries, 38 bytes of entries OK!\n";
  const std::vector<Case> cases{
      {{}, "", true},
      {{"-q"}, "", false},
      {{"--verbose"}, "source       " + source + "\nname         例\n", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"compile", source};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = Mbgen(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.before, 0), 0u) << r.out;
    EXPECT_EQ(r.out.ends_with(result), c.resultLine) << r.out;
    if (c.before.empty()) {
      EXPECT_EQ(r.out, c.resultLine ? result : "");
    }
    EXPECT_EQ(r.err, "");  // standard error is no terminal: no progress bar
    EXPECT_EQ(test::ReadFile(work / "t.mb").size(), 57880u);
  }
}

TEST_F(Cli, TheResultLineCountsInEnglish) {
  const std::string one = Source(
      {u"Name=例", u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]", u"一a"},
      "one.txt");
  EXPECT_EQ(Mbgen({"compile", one}).out,
            (work / "one.mb").string() + ": 1 entry, 8 bytes of entries OK!\n");
  const std::string none =
      Source({u"Name=例", u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]"},
             "none.txt");
  // An entry section without entries still has its 16 bytes.
  EXPECT_EQ(Mbgen({"compile", none}).out,
            (work / "none.mb").string() + ": 0 entries, 16 bytes of entries OK!\n");
}

TEST_F(Cli, CompileWritesWhereToldAndSortedGivesTheSameExample) {
  const std::string source = Good();
  EXPECT_EQ(Mbgen({"compile", source, "-q"}).status, 0);
  const Outcome r =
      Mbgen({"compile", "--sorted", "-o", (work / "other.mb").string(), source, "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::ReadFile(work / "other.mb"), test::ReadFile(work / "t.mb"));

  // What is printed names the file written, not the one a source gives by default.
  const Outcome said = Mbgen({"compile", "-o", (work / "other.mb").string(), source});
  EXPECT_EQ(said.status, 0) << said.err;
  EXPECT_NE(said.out.find((work / "other.mb").string()), std::string::npos) << said.out;
  EXPECT_EQ(said.out.find((work / "t.mb").string()), std::string::npos) << said.out;
}

TEST_F(Cli, CompileOnAnyNumberOfThreadsWritesTheSameTable) {
  // Large enough to be read in pieces on every thread asked for.
  const std::string source = (work / "large.txt").string();
  test::WriteFile(source, test::BytesOf(test::RandomSource(5, 60000)));
  for (bool sorted : {false, true}) {
    auto compile = [&](const char* jobs, const char* output) {
      std::vector<std::string> args{
          "compile", source, "-q", "-j", jobs, "-o", (work / output).string()};
      if (sorted) args.push_back("--sorted");
      return Mbgen(args);
    };
    ASSERT_EQ(compile("1", "1.mb").status, 0);
    for (const char* jobs : {"2", "4", "16"}) {
      const Outcome r = compile(jobs, "n.mb");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(test::ReadFile(work / "n.mb") == test::ReadFile(work / "1.mb")) << jobs;
    }
  }
  for (const char* bad : {"0", "-1", "many"}) {
    EXPECT_EQ(Mbgen({"compile", source, "-j", bad}).status, 64) << bad;
  }
}

TEST_F(Cli, RejectedSourcesExitWithOneAndSayWhy) {
  struct Case {
    std::string path;
    std::vector<std::string> expected;  // lines of standard error, after "mbgen: PATH: "
  };
  const std::string format = (work / "utf8.txt").string();
  test::WriteFile(format, "\xEF\xBB\xBFName=x\r\n");
  const std::vector<Case> cases = {
      {format, {"格式错误", "note: the file does not begin with the bytes FF FE"}},
      {Source({u"UsedCodes=aB", u"MaxCodes=2", u"NumRules=0", u"[Text]"}, "bad.txt"),
       {"MB has someError", "error: the key set (UsedCodes=) holds 'B'"}},
      {Source({u"UsedCodes=ab", u"MaxCodes=four", u"NumRules=0", u"[Text]"}, "num.txt"),
       {"MaxCodes=: 'four' is not a valid integer value"}},
  };
  for (const Case& c : cases) {
    for (const char* command : {"check", "compile"}) {
      const Outcome r = Mbgen({command, c.path});
      EXPECT_EQ(r.status, 1) << command << " " << c.path;
      for (const std::string& line : c.expected) {
        EXPECT_NE(r.err.find("mbgen: " + c.path + ": " + line), std::string::npos) << r.err;
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(work / "bad.mb"));
}

TEST_F(Cli, CheckShowsTheDescriptionAndTheVerdict) {
  const Outcome r = Mbgen({"check", Good()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("verdict      convertible"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("keys         ab"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(work / "t.mb"));
}

TEST_F(Cli, AKeyErrorExitsWithTwoAndWritesTheEntriesBeforeIt) {
  const std::string source = Source({u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                     u"NumRules=0", u"[Text]", u"一a", u"中Zg", u"七b"});
  const Outcome r = Mbgen({"compile", source});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("mbgen: " + source + ":8: error: 中Zg码表中的码元越界 addr1"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, (work / "t.mb").string() + ": 1 entry, 8 bytes of entries OK!\n");
  EXPECT_TRUE(std::filesystem::exists(work / "t.mb"));
}

// A name longer than a table holds would fail the run: the description refuses it first,
// as check does, and the earlier table stays.
TEST_F(Cli, ASourceARunWouldFailOnIsRefusedAndKeepsTheEarlierFile) {
  const std::string source =
      Source({u"Name=" + std::u16string(129, u'名'), u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
              u"NumRules=0", u"[Text]", u"一a"});
  test::WriteFile(work / "t.mb", "earlier");
  for (const char* command : {"check", "compile"}) {
    const Outcome r = Mbgen({command, source});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("mbgen: " + source + ": error: the name (Name=) has 129 units"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(test::ReadFile(work / "t.mb"), "earlier");
}

// Runs mbgen with `bytes` coming through a FIFO, as its standard input or as the file it
// names. Neither side waits for the other in vain: for standard input the test holds the
// FIFO open before the program starts; a FIFO the program opens itself gets its writer
// once the program has opened it, unless the program ends first.
Outcome WithFifo(const std::string& fifo, bool onStandardInput,
                 const std::vector<std::string>& args, const std::string& bytes) {
  int writer = onStandardInput ? ::open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -1;
  test::Redirect redirect;
  if (onStandardInput) redirect.input = fifo;
  MbgenProcess run(args, {}, redirect);
  while (writer < 0) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    siginfo_t info{};
    if (writer < 0 &&
        ::waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid != 0) {
      ADD_FAILURE() << "the program ended without opening the FIFO";
      return run.Finish();
    }
    std::this_thread::yield();
  }
  ::fcntl(writer, F_SETFL, 0);
  EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(writer);  // the end of the stream
  return run.Finish();
}

// A source that can be read only once (a pipe on standard input, a FIFO) gives the same
// as the file: its description and its entries come from one read.
TEST_F(Cli, ASourceOnAPipeIsReadOnce) {
  const std::string bytes = test::ReadFile(Good("file.txt"));
  const std::string fifo = (work / "pipe.txt").string();
  const std::string out = (work / "pipe.mb").string();
  const Outcome fromFile = Mbgen({"compile", (work / "file.txt").string(), "-o", out});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  const std::string table = test::ReadFile(out);
  std::filesystem::remove(out);
  struct Case {
    std::vector<std::string> args;
    bool onStandardInput;
  };
  const Case cases[] = {
      {{"compile", "/dev/stdin", "-o", out}, true},
      {{"compile", "-", "-o", out}, true},
      {{"compile", fifo, "-o", out}, false},
      {{"compile", fifo}, false},  // the table beside the FIFO
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + (c.args.size() > 2 ? " -o" : ""));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome r = WithFifo(fifo, c.onStandardInput, c.args, bytes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, fromFile.out);
    EXPECT_EQ(test::ReadFile(out), table);
    std::filesystem::remove(out);
    std::filesystem::remove(fifo);
  }
  // check --lines on a pipe sees the text block the description came with.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Outcome r =
      WithFifo(fifo, true, {"check", "--lines", "/dev/stdin"},
               test::BytesOf(SourceText({u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                         u"NumRules=0", u"[Text]", u"一a", u"一a"})));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("/dev/stdin:7: warning: the entry '一' 'a' repeats line 6"),
            std::string::npos)
      << r.err;
}

TEST_F(Cli, UsageHelpAndVersion) {
  EXPECT_EQ(Mbgen({}).status, 64);
  EXPECT_EQ(Mbgen({"compile"}).status, 64);
  EXPECT_EQ(Mbgen({"compile", Good(), "--no-such-option"}).status, 64);
  EXPECT_EQ(Mbgen({"frobnicate"}).status, 64);
  Outcome r = Mbgen({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("compile"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
  r = Mbgen({"compile", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--sorted"), std::string::npos);
  r = Mbgen({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("mbgen ", 0), 0u);
}

TEST_F(Cli, CtrlCStopsTheRunAndWritesNothing) {
  // The source is a pipe, so the run waits for it; Ctrl-C comes while it waits.
  const std::string fifo = (work / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::WriteFile(work / "pipe.mb", "earlier");
  MbgenProcess run({"compile", fifo});
  while (!CatchesInterrupt(run.pid())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::kill(run.pid(), SIGINT);
  test::WriteFile(fifo, test::BytesOf(SourceText({u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                                  u"NumRules=0", u"[Text]", u"一a"})));
  const Outcome r = run.Finish();
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("interrupted; nothing was written"), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadFile(work / "pipe.mb"), "earlier");
  EXPECT_EQ(work.names(), (std::vector<std::string>{"pipe.mb", "pipe.txt"}));
}

// Whether the process is in a write to its standard output, from its system call in /proc;
// none when /proc does not tell.
std::optional<bool> WritesToStandardOutput(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string call, fd;
  if (!(file >> call)) return std::nullopt;
  file >> fd;
  return call == std::to_string(SYS_write) && fd == "0x1";
}

TEST_F(Cli, CtrlCAfterTheRunLeavesItsOutcome) {
  // The program stops in the last write of its summary, after the run, with the table in
  // place: its standard output is a pipe that is full by then. A Ctrl-C at that moment must
  // not turn the run into an exit that says nothing was written. The source is a pipe,
  // read once; the output pipe is filled before the source is given.
  const std::string fifo = (work / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes = test::BytesOf(SourceText(
      {u"MaxCodes=1", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]", u"一a", u"七b"}));
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::string exe = MBGEN_EXE, command = "compile", source = fifo;
  char* argv[] = {exe.data(), command.data(), source.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The program waits for its source; nothing of it reaches standard output meanwhile.
  ASSERT_EQ(::fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(out[1], filler.data(), filler.size())) > 0;) {
    filled += static_cast<std::size_t>(n);
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(::fcntl(out[1], F_SETFL, 0), 0);
  ::close(out[1]);
  test::WriteFile(fifo, bytes);  // the source, read once for the description and the run
  char buffer[4096];
  std::string printed;

  std::optional<bool> writing;
  int raw = 0;
  while ((writing = WritesToStandardOutput(pid)) && !*writing) {
    ASSERT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "the program ended without its summary";
    std::this_thread::yield();
  }
  if (!writing) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    GTEST_SKIP() << "/proc does not show the system call of a process";
  }
  ::kill(pid, SIGINT);
  printed.clear();
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) printed.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
  EXPECT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  ASSERT_GE(printed.size(), filled);
  EXPECT_EQ(printed.substr(filled),
            (work / "pipe.mb").string() + ": 2 entries, 16 bytes of entries OK!\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(work / "pipe.mb"));
}

}  // namespace
}  // namespace mbgen
