#include "cli/Interrupt.h"

#include <csignal>

namespace mbgen::cli {
namespace {

std::atomic<TerminationFlag*> g_flag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) {
  if (TerminationFlag* flag = g_flag.load()) flag->store(true);
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptToFlag::InterruptToFlag(std::shared_ptr<TerminationFlag> flag) : flag_(std::move(flag)) {
  g_flag.store(flag_.get());
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;  // a read or open in progress goes on; the flag decides
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

// The handler stays: a Ctrl-C after the run, while the process ends, then changes
// nothing (the table is in place and said so) instead of ending the process by the signal
// as if it had been cut short. A second Ctrl-C still ends it.
InterruptToFlag::~InterruptToFlag() {
  g_flag.store(nullptr);
}

}  // namespace mbgen::cli
