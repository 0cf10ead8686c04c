// The cost of one refresh (PaintBoxSekundePaint) on the Qt canvas, and of
// finding what changed for the screen afterwards.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "OpDate.h"
#include "hauptw.h"
#include "qt_canvas.h"
#include "qt_display.h"
#include "qt_platform.h"

namespace {

int second = 0;
void BenchClock(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& ms) {
  h = 10;
  m = static_cast<std::uint16_t>((second / 60) % 60);
  s = static_cast<std::uint16_t>(second % 60);
  ms = 0;
}

struct Fixture {
  explicit Fixture(QtPlatform& platform) : form(platform), window(*platform.display()) {
    window.SetScreenSize(QSize(1920, 1080));
    form.FormResize();
  }
  THauptwin form;
  QtDisplayWindow& window;
};

QtPlatform* platform = nullptr;

void BM_RefreshNewSecond(benchmark::State& state) {
  Fixture f(*platform);
  auto& canvas = static_cast<QtBitmap&>(f.window.Picture()).canvas();
  for (auto _ : state) {
    ++second;
    f.form.PaintBoxSekundePaint();
    canvas.Flush();
  }
}
BENCHMARK(BM_RefreshNewSecond);

void BM_RefreshSameSecond(benchmark::State& state) {
  Fixture f(*platform);
  auto& canvas = static_cast<QtBitmap&>(f.window.Picture()).canvas();
  for (auto _ : state) {
    f.form.PaintBoxSekundePaint();
    canvas.Flush();
  }
}
BENCHMARK(BM_RefreshSameSecond);

// A refresh and the search for the pixels that really changed.
void BM_RefreshAndFindChanges(benchmark::State& state) {
  Fixture f(*platform);
  for (auto _ : state) {
    ++second;
    f.form.PaintBoxSekundePaint();
    f.window.FlushPicture();
  }
}
BENCHMARK(BM_RefreshAndFindChanges);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QtPlatform qt(argc, argv);
  qt.App();
  platform = &qt;
  SetClockSource(BenchClock);
  lockFileName = "/dev/null/none";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
