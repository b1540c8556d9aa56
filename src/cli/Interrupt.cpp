#include "cli/Interrupt.h"

#include <csignal>

namespace mbgen::cli {
namespace {

std::atomic<TerminationFlag*> g_flag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

// The first Ctrl-C sets the flag of the run, or, once the run is over, is let go; the next
// one ends the process.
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

// The handler stays: a Ctrl-C between the end of the run and the end of the process would
// otherwise end it by the signal, and its status would say that nothing was written.
InterruptToFlag::~InterruptToFlag() {
  g_flag.store(nullptr);
}

}  // namespace mbgen::cli
