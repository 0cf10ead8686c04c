// clocksaver: the clock screen saver. "/S" shows the clocks, "/C..." the
// settings; anything else opens nothing.
#include <string>
#include <vector>

#include "entry.h"
#include "qt_platform.h"
#include "signal_watch.h"

int main(int argc, char** argv) {
  EndOnStopSignals();
  QtPlatform platform(argc, argv);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunProgram(platform, arguments);
}
