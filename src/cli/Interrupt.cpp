#include "cli/Interrupt.h"

#include <csignal>

namespace mbgen::cli {
namespace {

// The flag lives until the process exits: a handler running on another thread at the very
// moment the run ends must never store into a flag that is gone.
std::shared_ptr<TerminationFlag> g_kept;
std::atomic<TerminationFlag*> g_flag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) {
  if (TerminationFlag* flag = g_flag.load()) flag->store(true);
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptToFlag::InterruptToFlag(std::shared_ptr<TerminationFlag> flag) {
  g_kept = std::move(flag);
  g_flag.store(g_kept.get());
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;  // a read or open in progress goes on; the flag decides
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

InterruptToFlag::~InterruptToFlag() {
  // Not the default action: a Ctrl-C between here and the exit would end the process by
  // the signal (status 130) although a new table may already stand.
  std::signal(SIGINT, SIG_IGN);
}

}  // namespace mbgen::cli
