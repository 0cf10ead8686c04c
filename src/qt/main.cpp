// clocksaver: the clock screen saver. "/S" shows the clocks, "/C..." the
// settings; anything else opens nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entry.h"
#include "os/posix/std_streams.h"
#include "os/posix/stop_signals.h"
#include "qt_platform.h"
#include "signal_watch.h"

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  EndOnStopSignals();
  QtPlatform platform(argc, argv);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = RunProgram(platform, arguments);
  if (const int s = StopSignalReceived()) {
    // Asked to stop, and done: the signal ends us, so whoever sent it sees
    // what ended the process.
    std::fflush(nullptr);
    EndBySignal(s);
  }
  if (platform.TeardownMayHang()) {
    // All of ours is done, the lock removed: leave without the teardown.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
