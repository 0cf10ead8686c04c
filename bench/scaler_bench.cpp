// The scaler against pixman's bilinear filter, on the same picture and the
// same areas of a 1920 x 1440 picture control (a 1920 x 1080 screen).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "scaler.h"

#ifdef CLOCKSAVER_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr int kBoundsWidth = 1920, kBoundsHeight = 1440;

// Built once, at the first call, then shared. The fixed seed gives both scalers the same noise on
// every run, and the OR sets the top byte of each pixel to 0xFF.
const std::vector<std::uint32_t>& Picture() {
  static const std::vector<std::uint32_t> pixels = [] {
    std::mt19937 random(1);
    std::vector<std::uint32_t> p(kPictureWidth * kPictureHeight);
    for (auto& v : p) v = static_cast<std::uint32_t>(random()) | 0xFF000000u;
    return p;
  }();
  return pixels;
}

// Args: width and height of the area, at the upper dial.
plat::Rect Area(const benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // In pixels of the scaled picture, which is 1920 / 800 = 2.4 times the original. A dial at
  // picture pixel (39, 215) lands at (93.6, 516), and its 145 pixels become 348, which is where
  // the 348 x 348 case comes from.
  return {94, 516, 94 + w, 516 + h};
}

// Call it after the timing loop, when the iteration count is final. Counting pixels as items makes
// areas of different size comparable: a 16 x 8 area adds 128 items per iteration.
void Pixels(benchmark::State& state, const plat::Rect& area) {
  state.SetItemsProcessed(state.iterations() * area.Width() * area.Height());
}

void BM_Scaler(benchmark::State& state) {
  PictureScaler scaler;
  // Kept out of the timed loop, so that only scaling is measured here; BM_ScalerTables times this
  // call by itself.
  scaler.SetSize(kPictureWidth, kPictureHeight, kBoundsWidth, kBoundsHeight);
  const plat::Rect area = Area(state);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(area.Width()) * area.Height());
  for (auto _ : state) {
    scaler.Scale(Picture().data(), kPictureWidth, area, out.data(), area.Width());
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, area);
}
BENCHMARK(BM_Scaler)->Args({16, 8})->Args({348, 348})->Args({1920, 1440});

void BM_ScalerTables(benchmark::State& state) {
  PictureScaler scaler;
  for (auto _ : state) scaler.SetSize(kPictureWidth, kPictureHeight, kBoundsWidth, kBoundsHeight);
}
BENCHMARK(BM_ScalerTables);

#ifdef CLOCKSAVER_HAVE_PIXMAN
void BM_Pixman(benchmark::State& state) {
  // pixman takes a pointer to non-const bits even for an image that is only read. The picture
  // serves purely as the source below, so the shared pixels stay unchanged.
  auto& picture = const_cast<std::vector<std::uint32_t>&>(Picture());
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPictureWidth, kPictureHeight,
                                                    picture.data(), kPictureWidth * 4);
  pixman_transform_t transform;
  // A pixman transform maps target coordinates back to the source, so the factor is 800 / 1920,
  // about 0.417, and not 2.4. The width ratio serves both axes because 600 / 1440 is the same.
  pixman_transform_init_scale(&transform,
                              pixman_double_to_fixed(double(kPictureWidth) / kBoundsWidth),
                              pixman_double_to_fixed(double(kPictureWidth) / kBoundsWidth));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Repeats the edge pixels for samples that fall outside the picture; without it they would blend
  // with transparent black.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  const plat::Rect area = Area(state);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(area.Width()) * area.Height());
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, area.Width(), area.Height(),
                                                    out.data(), area.Width() * 4);
  for (auto _ : state) {
    // The source origin is given before the transform, that is in scaled pixels, so area.left and
    // area.top select the same part as in BM_Scaler.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, area.left, area.top, 0, 0, 0,
                             0, area.Width(), area.Height());
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(target);
  pixman_image_unref(source);
  Pixels(state, area);
}
BENCHMARK(BM_Pixman)->Args({16, 8})->Args({348, 348})->Args({1920, 1440});
#endif

}  // namespace

BENCHMARK_MAIN();
