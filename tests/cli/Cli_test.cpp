// The command line as a user meets it: exit status, standard output and standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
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

TEST_F(Cli, CompileWritesTheTableAndSaysSo) {
  const std::string source = Good();
  const Outcome r = Mbgen({"compile", source});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("name         例"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((work / "t.mb").string() + ": 4 entries, 38 OK!"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");  // standard error is no terminal: no progress bar
  EXPECT_EQ(test::ReadFile(work / "t.mb").size(), 57880u);
}

TEST_F(Cli, CompileWritesWhereToldAndSortedGivesTheSameExample) {
  const std::string source = Good();
  EXPECT_EQ(Mbgen({"compile", source, "-q"}).status, 0);
  const Outcome r =
      Mbgen({"compile", "--sorted", "-o", (work / "other.mb").string(), source, "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::ReadFile(work / "other.mb"), test::ReadFile(work / "t.mb"));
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
      {format, {"格式错误", "error: the file does not begin with the bytes FF FE"}},
      {Source({u"UsedCodes=aB", u"MaxCodes=2", u"NumRules=0", u"[Text]"}, "bad.txt"),
       {"MB has someError", "error: the key set (UsedCodes=) holds 'B'"}},
      {Source({u"UsedCodes=ab", u"MaxCodes=four", u"NumRules=0", u"[Text]"}, "num.txt"),
       {"MaxCodes=: 'four' is not a valid integer value"}},
      {(work / "missing.txt").string(), {"cannot open: No such file or directory"}},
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
  EXPECT_NE(r.out.find(": 1 entries, 8 OK!"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(work / "t.mb"));
}

TEST_F(Cli, AFailedConversionExitsWithThreeAndKeepsTheEarlierFile) {
  const std::string source =
      Source({u"Name=" + std::u16string(129, u'名'), u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
              u"NumRules=0", u"[Text]", u"一a"});
  test::WriteFile(work / "t.mb", "earlier");
  const Outcome r = Mbgen({"compile", source});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("mbgen: " + source + ": error: the name (Name=) has 129 characters"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(test::ReadFile(work / "t.mb"), "earlier");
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

}  // namespace
}  // namespace mbgen
