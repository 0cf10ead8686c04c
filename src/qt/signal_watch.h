// SIGTERM (idle daemons, XScreenSaver), SIGINT and SIGHUP (a terminal) end
// the process the normal way, at whatever point of the start the signal
// comes: the lock file is removed, then the signal itself ends the process.
// SIGUSR1 (xsecurelock's "start afresh") changes nothing. A request to give
// way (from a copy that needs the lock) ends a display's message loop.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// From the first line of main on: until a SignalWatch exists, a stop signal
// ends the process at once, removing the lock this process holds.
void EndOnStopSignals();

// The stop signal that came, 0 while none did.
int StopSignalReceived();

// While it exists, a stop signal ends the message loop instead, through
// onStop; a request to give way runs onGiveWay, or is let pass without one.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> onStop, std::function<void()> onGiveWay = {});
  ~SignalWatch();

 private:
  std::function<void()> onStop_;
  std::function<void()> onGiveWay_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
