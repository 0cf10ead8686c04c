// clocksaver-snapshot: renders what the display shows at a given clock
// time, on a screen of a given size, after a number of refreshes.
//   clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE]
//                       [--refreshes N] out.png
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OpDate.h"
#include "hauptw.h"
#include "qt_display.h"
#include "qt_platform.h"

namespace {

std::uint16_t fixedHour = 10, fixedMinute = 8, fixedSecond = 30;

void FixedClock(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& ms) {
  h = fixedHour;
  m = fixedMinute;
  s = fixedSecond;
  ms = 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] "
               "[--settings FILE] [--refreshes N] out.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 800, height = 600, refreshes = 1;
  std::string settings, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--time" && hasValue) {
      unsigned h = 0, m = 0, s = 0;
      if (std::sscanf(argv[++i], "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59) {
        return Usage();
      }
      fixedHour = static_cast<std::uint16_t>(h);
      fixedMinute = static_cast<std::uint16_t>(m);
      fixedSecond = static_cast<std::uint16_t>(s);
    } else if (arg == "--screen" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
        return Usage();
      }
    } else if (arg == "--settings" && hasValue) {
      settings = argv[++i];
    } else if (arg == "--refreshes" && hasValue) {
      refreshes = std::atoi(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QtPlatform platform(argc, argv);
  SetClockSource(FixedClock);
  // The settings file is lockFileName + ".ini"; without one, a name that can
  // never exist keeps the defaults.
  const std::string suffix = ".ini";
  if (settings.size() > suffix.size() && settings.ends_with(suffix)) {
    lockFileName = settings.substr(0, settings.size() - suffix.size());
  } else {
    lockFileName = settings.empty() ? "/dev/null/none" : settings + "-";
    if (!settings.empty()) {
      std::fprintf(stderr, "clocksaver-snapshot: the settings file must end in .ini\n");
      return 2;
    }
  }

  THauptwin form(platform);
  QtDisplayWindow& display = *platform.display();
  display.SetScreenSize(QSize(width, height));
  display.form().setGeometry(0, 0, width, height);
  form.FormResize();
  for (int i = 0; i < refreshes; ++i) form.TimerUhrTimer();

  // The whole frame from the same scaler the display paints with.
  const QImage shot = display.RenderFrame();
  if (!shot.save(QString::fromStdString(output), "PNG")) {
    std::fprintf(stderr, "clocksaver-snapshot: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
