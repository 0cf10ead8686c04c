/*
 * Maps changed picture areas to screen rectangles and computes the finished pixels. SetPicture and
 * SetLayout both end in Fit, which rebuilds the scaler's tables only when a size differs, so a
 * moved bitmap costs nothing. Changed collects rectangles until TakeChanged hands them over;
 * Render reads the picture through the stored pointer.
 */
#include "screen_pixels.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;  // as the scaler writes pixels

// Rectangles that do not meet give a right or bottom edge at or before the left or top one, so
// callers test Empty first.
plat::Rect Intersect(const plat::Rect& a, const plat::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

plat::Rect Offset(const plat::Rect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

void ScreenPixels::SetPicture(const std::uint32_t* pixels, std::ptrdiff_t stride, int width,
                              int height) {
  picture_ = pixels;
  stride_ = stride;
  pictureWidth_ = width;
  pictureHeight_ = height;
  Fit();
}

void ScreenPixels::SetLayout(int screenWidth, int screenHeight, const plat::Rect& bounds) {
  screen_ = {0, 0, screenWidth, screenHeight};
  bounds_ = bounds;
  Fit();
  // The collected rectangles are positions in the old layout.
  changed_.clear();
}

void ScreenPixels::Fit() {
  if (!scaler_.Fits(pictureWidth_, pictureHeight_, bounds_.Width(), bounds_.Height())) {
    scaler_.SetSize(pictureWidth_, pictureHeight_, bounds_.Width(), bounds_.Height());
  }
}

plat::Rect ScreenPixels::Cut(const plat::Rect& area) const {
  const plat::Rect cut = Intersect(area, screen_);
  return cut.Empty() ? plat::Rect{} : cut;
}

plat::Rect ScreenPixels::Footprint(const plat::Rect& area) const {
  const plat::Rect inBounds = scaler_.Footprint(area);
  if (inBounds.Empty()) return {};
  return Offset(inBounds, bounds_.left, bounds_.top);
}

void ScreenPixels::Changed(const plat::Rect& area) {
  const plat::Rect screen = Cut(Footprint(area));
  if (!screen.Empty()) changed_.push_back(screen);
}

std::vector<plat::Rect> ScreenPixels::TakeChanged() {
  std::vector<plat::Rect> taken;
  taken.swap(changed_);
  return taken;
}

void ScreenPixels::Render(const plat::Rect& area, std::uint32_t* out,
                          std::ptrdiff_t outStride) const {
  if (area.Empty()) return;
  plat::Rect shown = Intersect(area, bounds_);
  // A zero-size rectangle at the area's corner sends every row through the full black fill. An
  // inverted one would give the side fills wrong lengths.
  if (shown.Empty() || !picture_) shown = {area.left, area.top, area.left, area.top};
  // Black only where the picture does not come.
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = out + (y - area.top) * outStride;
    if (y < shown.top || y >= shown.bottom) {
      std::fill_n(row, area.Width(), kBlack);
    } else {
      std::fill(row, row + (shown.left - area.left), kBlack);
      std::fill(row + (shown.right - area.left), row + area.Width(), kBlack);
    }
  }
  if (shown.Empty()) return;
  // The scaler counts from the bounds' corner: with bounds_.top at -40, screen row 0 is its row
  // 40.
  scaler_.Scale(picture_, stride_, Offset(shown, -bounds_.left, -bounds_.top),
                out + (shown.top - area.top) * outStride + (shown.left - area.left), outStride);
}

std::vector<std::uint32_t> ScreenPixels::RenderFrame() const {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(screen_.right) * screen_.bottom);
  Render(screen_, frame.data(), screen_.right);
  return frame;
}

// Width must not be 0 nor height below 1, which Send and Bands ensure by leaving on an empty area.
// 131072 pixels at width 1920 give 68 rows; a row wider than maxPixels still gives 1.
int ScreenPixels::BandRows(int width, int height, std::size_t maxPixels) {
  return static_cast<int>(
      std::clamp<std::size_t>(maxPixels / static_cast<std::size_t>(width), 1, height));
}
