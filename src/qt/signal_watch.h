// SIGTERM (idle daemons, XScreenSaver), SIGINT and SIGHUP (a terminal) end
// the process the normal way: the lock file is removed and the exit code is
// 0, at whatever point of the start the signal comes.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// From the first line of main on: until a SignalWatch exists, a signal
// ends the process at once, removing the lock this process holds.
void EndOnStopSignals();

// While it exists, a signal ends the message loop instead, through onStop.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> onStop);
  ~SignalWatch();

 private:
  std::function<void()> onStop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
