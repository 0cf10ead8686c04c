// clocksaver.scr: the clock screen saver for Windows. The screen-saver host
// starts it with "/S" to show the clocks and "/C..." for the settings;
// anything else, the preview "/P" included, opens nothing.
#include "win_api.h"
#include <shellapi.h>

#include <string>
#include <vector>

#include "entry.h"
#include "win_platform.h"
#include "win_text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> arguments;
  int count = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(win::Narrow(argv[i]));
    LocalFree(argv);
  }
  WinPlatform platform;
  return RunProgram(platform, arguments);
}
