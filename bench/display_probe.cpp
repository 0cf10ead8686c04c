// clocksaver-probe: the saver as it runs, with a counter of refreshes and
// the time of the first frame, reported on standard error when it ends.
// With CLOCKSAVER_PROBE_FULL=1 every refresh repaints the whole picture,
// the naive way, for comparison.
#include <time.h>
#include <unistd.h>

#include <QEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "entry.h"
#include "picture_display.h"
#include "qt_platform.h"

namespace {

// Seconds since the process started, from the kernel's start time.
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string field;
  for (int i = 0; i < 22 && stat >> field; ++i) {
  }
  const double startTicks = std::stod(field);
  timespec now {};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

class CountingEvents : public plat::DisplayEvents {
 public:
  void FormResize() override { inner->FormResize(); }
  void FormShow() override { ++refreshes; inner->FormShow(); }
  void FormPaint() override {
    ++refreshes;
    inner->FormPaint();
    // The first exposure is the first frame; this runs once it is sent.
    if (!painted) {
      painted = true;
      QTimer::singleShot(0, [this] { firstFrame = SinceProcessStart(); });
    }
  }
  void FormKeyDown(int key) override { inner->FormKeyDown(key); }
  void bildMouseMove(int x, int y) override { inner->bildMouseMove(x, y); }
  void TimerUhrTimer() override {
    ++refreshes;
    inner->TimerUhrTimer();
    if (full && window) {
      const plat::Bitmap& picture = window->Picture();
      window->InvalidatePicture({0, 0, picture.Width(), picture.Height()});
    }
  }
  plat::DisplayEvents* inner = nullptr;
  PictureDisplay* window = nullptr;
  bool full = false;
  long refreshes = 0;
  bool painted = false;
  double firstFrame = -1;
};

class ProbePlatform : public QtPlatform {
 public:
  using QtPlatform::QtPlatform;
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(
      plat::DisplayEvents& events, std::span<const std::uint8_t> picture, int interval) override {
    counting.inner = &events;
    counting.full = qEnvironmentVariable("CLOCKSAVER_PROBE_FULL") == QLatin1String("1");
    auto window = QtPlatform::CreateDisplayWindow(counting, picture, interval);
    counting.window = display();
    return window;
  }
  CountingEvents counting;
};

}  // namespace

int main(int argc, char** argv) {
  ProbePlatform platform(argc, argv);
  timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int code = RunProgram(platform, arguments);
  timespec end {};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  std::fprintf(stderr, "probe: refreshes %ld seconds %.2f first-frame-ms %.1f\n",
               platform.counting.refreshes, seconds, platform.counting.firstFrame * 1000);
  return code;
}
