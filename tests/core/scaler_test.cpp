// The scaler: any rectangle computed alone equals the same rectangle of the
// whole frame, a changed picture area touches only its footprint, and the
// bytes are the same on every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "geometry.h"
#include "scaler.h"

namespace {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

// Random colours with a random top byte, which the scaler must ignore. Only
// the engine's own output is used: it is the same in every standard library.
std::vector<std::uint32_t> NoisePicture(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight);
  for (auto& p : pixels) p = static_cast<std::uint32_t>(random());
  return pixels;
}

struct Screen {
  int width, height;
};

const Screen kScreens[] = {{800, 600},   {1024, 768},  {1366, 768}, {1920, 1080},
                           {3840, 2160}, {1111, 777},  {640, 480}};

PictureScaler ForScreen(const Screen& s) {
  const auto layout = geometry::LayoutForScreen(s.width, s.height, kPictureWidth, kPictureHeight);
  PictureScaler scaler;
  scaler.SetSize(kPictureWidth, kPictureHeight, layout.width, layout.height);
  return scaler;
}

std::vector<std::uint32_t> WholeFrame(const PictureScaler& scaler,
                                      const std::vector<std::uint32_t>& picture) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(scaler.BoundsWidth()) *
                                   scaler.BoundsHeight());
  scaler.Scale(picture.data(), kPictureWidth, {0, 0, scaler.BoundsWidth(), scaler.BoundsHeight()},
               frame.data(), scaler.BoundsWidth());
  return frame;
}

int Below(std::mt19937& random, int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

// A rectangle of up to `most` pixels a side, somewhere in (and a little
// past) a width x height area.
plat::Rect RandomRect(std::mt19937& random, int width, int height, int most) {
  const int left = Below(random, width + 20) - 10;
  const int top = Below(random, height + 20) - 10;
  return {left, top, left + 1 + Below(random, most), top + 1 + Below(random, most)};
}

std::string Name(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

TEST(Scaler, AnyRectangleAloneEqualsTheWholeFrame) {
  const auto picture = NoisePicture(1);
  std::mt19937 random(2);
  for (const Screen& screen : kScreens) {
    const PictureScaler scaler = ForScreen(screen);
    const int w = scaler.BoundsWidth(), h = scaler.BoundsHeight();
    const auto frame = WholeFrame(scaler, picture);
    for (int i = 0; i < 300; ++i) {
      const plat::Rect r = RandomRect(random, w, h, i % 3 == 0 ? 400 : 40);
      // A guard pixel all round shows writes outside the rectangle.
      const int stride = r.Width() + 2;
      std::vector<std::uint32_t> out(static_cast<std::size_t>(stride) * (r.Height() + 2), 0x12345678);
      scaler.Scale(picture.data(), kPictureWidth, r, out.data() + stride + 1, stride);
      int wrong = 0;
      for (int y = -1; y <= r.Height(); ++y) {
        for (int x = -1; x <= r.Width(); ++x) {
          const int fx = r.left + x, fy = r.top + y;
          const bool inside = x >= 0 && y >= 0 && x < r.Width() && y < r.Height() && fx >= 0 &&
                              fy >= 0 && fx < w && fy < h;
          const std::uint32_t want = inside ? frame[static_cast<std::size_t>(fy) * w + fx] : 0x12345678;
          if (out[static_cast<std::size_t>(y + 1) * stride + x + 1] != want) ++wrong;
        }
      }
      ASSERT_EQ(wrong, 0) << Name(screen) << " rect " << r.left << "," << r.top << " " << r.Width()
                          << "x" << r.Height();
    }
  }
}

TEST(Scaler, ChangesStayInsideTheirFootprint) {
  std::mt19937 random(3);
  for (const Screen& screen : kScreens) {
    const PictureScaler scaler = ForScreen(screen);
    const int w = scaler.BoundsWidth(), h = scaler.BoundsHeight();
    const double scale = static_cast<double>(w) / kPictureWidth;
    auto picture = NoisePicture(4);
    auto before = WholeFrame(scaler, picture);
    for (int i = 0; i < 12; ++i) {
      const plat::Rect changed = RandomRect(random, kPictureWidth, kPictureHeight, i % 2 ? 150 : 6);
      for (int y = std::max(changed.top, 0); y < std::min(changed.bottom, kPictureHeight); ++y) {
        for (int x = std::max(changed.left, 0); x < std::min(changed.right, kPictureWidth); ++x) {
          picture[static_cast<std::size_t>(y) * kPictureWidth + x] ^= 0x00FFFFFF;
        }
      }
      const plat::Rect foot = scaler.Footprint(changed);
      const auto after = WholeFrame(scaler, picture);
      int outside = 0, changedInside = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * w + x;
          if (before[at] == after[at]) continue;
          const bool in = x >= foot.left && x < foot.right && y >= foot.top && y < foot.bottom;
          (in ? changedInside : outside)++;
        }
      }
      ASSERT_EQ(outside, 0) << Name(screen) << " change " << changed.left << "," << changed.top;
      // Not simply the whole frame: at most a picture pixel's worth wider
      // on each side than the changed area's own place on screen.
      if (!foot.Empty()) {
        EXPECT_GT(changedInside, 0);
        EXPECT_GE(foot.left, (changed.left - 1) * scale - 1) << Name(screen);
        EXPECT_LE(foot.right, (changed.right + 1) * scale + 1) << Name(screen);
        EXPECT_GE(foot.top, (changed.top - 1) * scale - 1) << Name(screen);
        EXPECT_LE(foot.bottom, (changed.bottom + 1) * scale + 1) << Name(screen);
      }
      before = after;
    }
  }
}

TEST(Scaler, OnePixelPerPixelCopiesThePicture) {
  const auto picture = NoisePicture(5);
  const auto frame = WholeFrame(ForScreen({800, 600}), picture);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    ASSERT_EQ(frame[i], picture[i] | 0xFF000000u) << i;
  }
}

TEST(Scaler, ABlendNeverLeavesTheRangeOfItsNeighbours) {
  // Flat colour stays flat, and between black and white nothing overshoots.
  std::vector<std::uint32_t> picture(kPictureWidth * kPictureHeight, 0x00C08040);
  for (const Screen& screen : kScreens) {
    for (std::uint32_t p : WholeFrame(ForScreen(screen), picture)) ASSERT_EQ(p, 0xFFC08040u);
  }
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = (i / 7 + i / 800) % 2 ? 0xFFFFFF : 0;
  for (std::uint32_t p : WholeFrame(ForScreen({1366, 768}), picture)) {
    const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    ASSERT_TRUE(r == g && g == b) << std::hex << p;
  }
}

// The same bytes from every compiler and platform: these sums were taken
// from the Linux build; the Windows build, run under Wine, must agree.
TEST(Scaler, GivesTheSameBytesOnEveryBuild) {
  const auto picture = NoisePicture(6);
  struct Case {
    Screen screen;
    std::uint64_t sum;
  } cases[] = {
      {{1366, 768}, 13833193498752267410ull},
      {{1920, 1080}, 7189197911056843718ull},
      {{640, 480}, 7901632116550054283ull},
  };
  for (const Case& c : cases) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixel words
    for (std::uint32_t p : WholeFrame(ForScreen(c.screen), picture)) {
      hash = (hash ^ p) * 1099511628211ull;
    }
    EXPECT_EQ(hash, c.sum) << Name(c.screen);
  }
}

}  // namespace
