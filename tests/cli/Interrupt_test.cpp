#include "cli/Interrupt.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace mbgen::cli {
namespace {

// Each case runs in a process of its own: what a Ctrl-C does there is the question.
TEST(InterruptToFlag, TheFirstCtrlCStopsTheRunAndASecondEndsTheProcess) {
  EXPECT_EXIT(
      {
        auto flag = std::make_shared<TerminationFlag>(false);
        InterruptToFlag interrupt(flag);
        std::raise(SIGINT);
        if (!flag->load()) std::exit(1);
        std::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// Once the run is over its outcome is decided, and the exit status must tell it: a Ctrl-C
// between then and the exit changes nothing, also after a first Ctrl-C during the run.
TEST(InterruptToFlag, ACtrlCAfterTheRunChangesNothing) {
  for (int during : {0, 1}) {
    EXPECT_EXIT(
        {
          {
            InterruptToFlag interrupt(std::make_shared<TerminationFlag>(false));
            if (during == 1) std::raise(SIGINT);
          }
          std::raise(SIGINT);
          std::raise(SIGINT);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "a Ctrl-C during the run: " << during;
  }
}

}  // namespace
}  // namespace mbgen::cli
