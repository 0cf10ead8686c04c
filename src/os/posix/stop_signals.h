// The signals that end the process the normal way: SIGTERM (idle daemons,
// XScreenSaver), SIGINT and SIGHUP (a terminal).
#pragma once

#include <signal.h>

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The same, as a set.
sigset_t StopSignals();

// Holds the signals back while it exists, for the moments in which the
// lock file is made or removed and its name is not yet or no longer known.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};
