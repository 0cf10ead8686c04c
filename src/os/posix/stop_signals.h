// The signals that end the process the normal way: SIGTERM (idle daemons,
// XScreenSaver), SIGINT and SIGHUP (a terminal). Once the lock is given back
// the process ends by the signal itself, so its parent sees what ended it.
#pragma once

#include <signal.h>

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What one copy sends the preview that holds the lock when it needs it: the
// preview lets go and waits for the lock to come free again.
inline constexpr int kGiveWaySignal = SIGUSR2;

// The same, as a set.
sigset_t StopSignals();

// Ends the process by signal s with its default action (async-signal-safe).
[[noreturn]] void EndBySignal(int s);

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
