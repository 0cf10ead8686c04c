// What bench/xlib_floor and bench/wine_floor_drawing share: the least work
// that gives the display's pixels, without a toolkit. The built-in picture
// in plain memory, the hands drawn into it with the same pen pixels as both
// canvases, and of each dial only the box around the hands that moved
// restored and marked as changed; the screen pixels then come from the
// same ScreenPixels (the same scaler) as the display's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "OpDate.h"
#include "builtin_picture.h"
#include "geometry.h"
#include "pen_pixels.h"
#include "screen_pixels.h"

namespace floor_clocks {

constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr int kDial = 145, kRadius = kDial / 2, kReach = 3;

inline std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }

// The built-in 24-bit bottom-up BMP as 0xFFRRGGBB words, as the canvases hold it.
inline std::vector<std::uint32_t> DecodePicture() {
  const auto bmp = BuiltinPicture();
  std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight);
  const std::uint8_t* data = bmp.data() + Le32(bmp.data() + 10);
  const int stride = (kPictureWidth * 3 + 3) & ~3;
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* row = data + static_cast<std::size_t>(kPictureHeight - 1 - y) * stride;
    for (int x = 0; x < kPictureWidth; ++x) {
      pixels[y * kPictureWidth + x] =
          0xFF000000u | row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
  }
  return pixels;
}

struct Hands {
  geometry::Offset second, minute, hour;
};

class Clocks {
 public:
  Clocks(int screenWidth, int screenHeight) : picture_(DecodePicture()), clean_(picture_) {
    const auto layout = geometry::LayoutForScreen(screenWidth, screenHeight, kPictureWidth, kPictureHeight);
    screen_.SetPicture(picture_.data(), kPictureWidth, kPictureWidth, kPictureHeight);
    screen_.SetLayout(screenWidth, screenHeight, {0, layout.top, layout.width, layout.top + layout.height});
  }
  ScreenPixels& Screen() { return screen_; }

  // At a new clock reading, of each dial the box around the hands that
  // moved (the whole dial the first time) restored and drawn again; true
  // when anything changed.
  bool Refresh() {
    const std::array<std::int32_t, 2> now{UtcDaySeconds(), LocalDaySeconds()};
    if (shown_ == now) return false;
    shown_ = now;
    for (int d = 0; d < 2; ++d) {
      const Hands is = HandsAt(now[d]);
      const plat::Rect box = Touched(kTops[d], hands_[d], is);
      hands_[d] = is;
      for (int y = box.top; y < box.bottom; ++y) {
        std::memcpy(&picture_[y * kPictureWidth + box.left], &clean_[y * kPictureWidth + box.left],
                    sizeof(std::uint32_t) * box.Width());
      }
      Draw(kTops[d], is);
      if (!box.Empty()) screen_.Changed(box);
    }
    return true;
  }

 private:
  static constexpr int kLeft = 39;
  static constexpr std::array<int, 2> kTops{215, 415};  // the UTC dial, the local one

  static Hands HandsAt(std::int32_t daySeconds) {
    std::uint8_t h = 0, m = 0, s = 0;
    SplitDaySeconds(daySeconds, h, m, s);
    return {geometry::SecondHand(s, kRadius), geometry::MinuteHand(m, kRadius),
            geometry::HourHand(h, m, kRadius)};
  }

  static plat::Rect Touched(int top, const std::optional<Hands>& was, const Hands& is) {
    if (!was) return {kLeft, top, kLeft + kDial, top + kDial};
    const int cx = kLeft + kRadius, cy = top + kRadius;
    plat::Rect box{cx, cy, cx, cy};
    bool moved = false;
    for (const auto& [a, b] : {std::pair{was->second, is.second}, std::pair{was->minute, is.minute},
                               std::pair{was->hour, is.hour}}) {
      if (a == b) continue;
      moved = true;
      for (const geometry::Offset e : {a, b}) {
        box = {std::min(box.left, cx + e.dx), std::min(box.top, cy + e.dy),
               std::max(box.right, cx + e.dx), std::max(box.bottom, cy + e.dy)};
      }
    }
    if (!moved) return {};
    return {std::max(kLeft, box.left - kReach), std::max(top, box.top - kReach),
            std::min(kLeft + kDial, box.right + kReach + 1), std::min(top + kDial, box.bottom + kReach + 1)};
  }

  void Fill(const std::vector<pen::Span>& spans, std::uint32_t colour) {
    for (const pen::Span& s : spans) {
      std::fill(&picture_[s.y * kPictureWidth + s.left], &picture_[s.y * kPictureWidth + s.right], colour);
    }
  }

  void Draw(int top, const Hands& h) {
    const int cx = kLeft + kRadius, cy = top + kRadius;
    Fill(pen::LineSpans(cx, cy, cx + h.second.dx, cy + h.second.dy, 1), 0xFFFF0000u);
    Fill(pen::LineSpans(cx, cy, cx + h.minute.dx, cy + h.minute.dy, 2), 0xFFFFFF00u);
    Fill(pen::LineSpans(cx, cy, cx + h.hour.dx, cy + h.hour.dy, 3), 0xFFFFFF00u);
    const pen::EllipsePixels dot = pen::EllipseSpans(cx - 2, cy - 2, cx + 2, cy + 2, 3);
    Fill(dot.inside, 0xFF808080u);
    Fill(dot.outline, 0xFF808080u);
  }

  std::vector<std::uint32_t> picture_, clean_;
  ScreenPixels screen_;
  std::optional<std::array<std::int32_t, 2>> shown_;
  std::array<std::optional<Hands>, 2> hands_;
};

}  // namespace floor_clocks
