/*
 * Blocks the stop signals for a scope; one arriving meanwhile stays pending until the old mask
 * returns.
 */
#include "os/posix/stop_signals.h"

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  return set;
}

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t set = StopSignals();
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

StopSignalsHeld::~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
