// clocksaver-snapshot.exe: renders what the Windows display shows at a
// given clock time, on a screen of a given size, after a number of
// refreshes, through the same GDI canvas and screen pixels as the .scr.
//   clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE]
//                       [--refreshes N] [--areas] [--day-of-dials] out.bmp
#include "win_api.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "hauptw.h"
#include "snapshot_options.h"
#include "win_display.h"
#include "win_platform.h"

int main(int argc, char** argv) {
  SnapshotOptions options;
  std::string error;
  if (!ParseSnapshotOptions({argv + 1, argv + argc}, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const int width = options.width, height = options.height;
  ApplySnapshotOptions(options, "NUL\\none");

  // The display form as the .scr makes it, never shown.
  WinPlatform platform;
  THauptwin form(platform);
  WinDisplayWindow& display = *platform.display();
  display.SetScreenSize(width, height);
  form.FormResize();
  for (int i = 0; i < options.refreshes; ++i) form.TimerUhrTimer();
  GdiFlush();

  if (options.areas) PrintSnapshotAreas(form, display.pixels());
  if (options.dayOfDials) {
    PrintDayOfDials(form, [&]() -> const ScreenPixels& {
      GdiFlush();
      return display.pixels();
    });
  }
  if (options.output.empty()) return 0;
  const std::vector<std::uint32_t> frame = display.pixels().RenderFrame();
  const std::vector<std::uint8_t> bmp = EncodeBmp24(frame.data(), width, width, height);
  std::ofstream out(options.output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  if (!out) {
    std::fprintf(stderr, "clocksaver-snapshot: cannot write %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
