/*
 * Blocks the stop signals for a scope, or ends the process by one of them.
 */
#include "os/posix/stop_signals.h"

#include <unistd.h>

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  return set;
}

void EndBySignal(int s) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(s, &action, nullptr);
  // Were s still blocked, as inside its own handler, raise would leave it pending and _exit would
  // run.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, s);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(s);
  ::_exit(128 + s);  // not reached: the default action of a stop signal ends us
}

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t set = StopSignals();
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

// Puts back the earlier mask, so an inner holder leaves an outer one's block in place.
StopSignalsHeld::~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
