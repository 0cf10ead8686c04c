// Ends the message loop the normal way when the process is asked to stop
// (SIGTERM from idle daemons and XScreenSaver, SIGINT and SIGHUP from a
// terminal), so the lock file is removed and the exit code is 0.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> onStop);
  ~SignalWatch();

 private:
  std::function<void()> onStop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
