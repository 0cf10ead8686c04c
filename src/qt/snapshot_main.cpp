// clocksaver-snapshot: renders what the display shows at a given clock
// time, on a screen of a given size, after a number of refreshes, through
// the same canvas and screen pixels as the display.
//   clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE]
//                       [--refreshes N] [--areas] [--day-of-dials] out.png
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hauptw.h"
#include "qt_display.h"
#include "qt_platform.h"
#include "snapshot_options.h"

int main(int argc, char** argv) {
  SnapshotOptions options;
  std::string error;
  if (!ParseSnapshotOptions({argv + 1, argv + argc}, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const int width = options.width, height = options.height;

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QtPlatform platform(argc, argv);
  ApplySnapshotOptions(options, "/dev/null/none");

  THauptwin form(platform);
  // Offscreen: the toolkit's way, on a screen of the size asked.
  auto& display = static_cast<QtDisplayWindow&>(*platform.display());
  display.SetScreenSize(QSize(width, height));
  display.form().setGeometry(0, 0, width, height);
  form.FormResize();
  for (int i = 0; i < options.refreshes; ++i) form.TimerUhrTimer();

  if (options.areas) PrintSnapshotAreas(form, display.pixels());
  if (options.dayOfDials) {
    PrintDayOfDials(form, [&]() -> const ScreenPixels& { return display.pixels(); });
  }
  if (options.output.empty()) return 0;
  if (!display.RenderFrame().save(QString::fromStdString(options.output), "PNG")) {
    std::fprintf(stderr, "clocksaver-snapshot: cannot write %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
