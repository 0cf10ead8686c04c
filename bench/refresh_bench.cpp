// The cost of one refresh (PaintBoxSekundePaint) on the Qt canvas, with the
// scaling of what it changed onto a screen-sized surface, as the display
// does it.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRegion>
#include <QtGlobal>

#include "OpDate.h"
#include "hauptw.h"
#include "qt_canvas.h"
#include "qt_display.h"
#include "qt_platform.h"

namespace {

// The clock stands at 10 o'clock and goes on a second at a time.
int second = 0;
void NextSecond() {
  ++second;
  SetFixedClock(10, (second / 60) % 60, second % 60);
}

struct Fixture {
  Fixture(QtPlatform& platform, QSize screen) : form(platform), window(static_cast<QtDisplayWindow&>(*platform.display())) {
    window.SetScreenSize(screen);
    form.FormResize();
    surface = QImage(window.bild().size(), QImage::Format_RGB32);
    form.PaintBoxSekundePaint();
    window.FlushPicture();
  }
  // What the paint event does with what a refresh sent.
  void Paint() {
    QPainter painter(&surface);
    QRegion region;
    for (const plat::Rect& r : window.pixels().Changes()) {
      region += QRect(r.left, r.top, r.Width(), r.Height()).translated(-window.bild().pos());
      pixels += r.Width() * r.Height();
      ++rects;
    }
    window.Present(painter, region);
    window.FlushPicture();
  }
  THauptwin form;
  QtDisplayWindow& window;
  QImage surface;  // stands in for the window's backing store
  double pixels = 0, rects = 0;
};

QtPlatform* platform = nullptr;

QSize Screen(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// A refresh at a new second: the second hands move on both dials.
void BM_RefreshNewSecond(benchmark::State& state) {
  Fixture f(*platform, Screen(state));
  for (auto _ : state) {
    NextSecond();
    f.form.PaintBoxSekundePaint();
    f.Paint();
  }
  state.counters["pixels"] = benchmark::Counter(f.pixels, benchmark::Counter::kAvgIterations);
  state.counters["rects"] = benchmark::Counter(f.rects, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RefreshNewSecond)->Args({1920, 1080})->Args({3840, 2160})->Args({800, 600});

// Two refreshes in three find the clocks as they are drawn.
void BM_RefreshSameSecond(benchmark::State& state) {
  Fixture f(*platform, Screen(state));
  for (auto _ : state) {
    f.form.PaintBoxSekundePaint();
    f.Paint();
  }
}
BENCHMARK(BM_RefreshSameSecond)->Args({1920, 1080});

// The average of the refreshes of a real second: one new, two the same.
void BM_RefreshTickAverage(benchmark::State& state) {
  Fixture f(*platform, Screen(state));
  int tick = 0;
  for (auto _ : state) {
    if (++tick % 3 == 0) NextSecond();
    f.form.PaintBoxSekundePaint();
    f.Paint();
  }
}
BENCHMARK(BM_RefreshTickAverage)->Args({1920, 1080});

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QtPlatform qt(argc, argv);
  qt.App();
  platform = &qt;
  SetFixedClock(10, 0, 0);
  lockFileName = "/dev/null/none";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
