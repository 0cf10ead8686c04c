#include "scaler.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kRedBlue = 0x00FF00FF;
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kHalf = 0x00800080;  // rounds both lanes

// (a * (256 - w) + b * w) / 256, rounded, per colour byte. Red and blue
// share a word in 16-bit lanes, as do green and the ignored top byte:
// 255 * 256 + 128 fits a lane, so no lane spills into the next.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & kRedBlue) * v + (b & kRedBlue) * w + kHalf) >> 8) & kRedBlue;
  const std::uint32_t g = ((((a >> 8) & kRedBlue) * v + ((b >> 8) & kRedBlue) * w + kHalf)) & kGreen;
  return rb | g | kOpaque;
}

// Floor of n / d for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

plat::Rect Cut(const plat::Rect& r, int width, int height) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
          std::min(r.bottom, height)};
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int count, int pictureSize, int pictureWidth,
                                                    int boundsWidth) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(count, 0)));
  const std::int64_t den = 2 * std::int64_t{boundsWidth};
  for (int i = 0; i < count; ++i) {
    // The centre of pixel i, (i + 1/2) * pictureWidth / boundsWidth - 1/2
    // picture pixels, in 1/256 of a pixel, rounded down.
    const std::int64_t num = ((2 * std::int64_t{i} + 1) * pictureWidth - boundsWidth) * 256;
    const std::int64_t at = FloorDiv(num, den);
    Tap& t = taps[static_cast<std::size_t>(i)];
    if (at < 0) {
      t = {0, 0, 0};
    } else if ((at >> 8) >= pictureSize - 1) {
      t = {pictureSize - 1, pictureSize - 1, 0};
    } else {
      const auto first = static_cast<std::int32_t>(at >> 8);
      t = {first, first + 1, static_cast<std::uint32_t>(at & 255)};
    }
  }
  return taps;
}

void PictureScaler::SetSize(int pictureWidth, int pictureHeight, int boundsWidth, int boundsHeight) {
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  if (pictureWidth <= 0 || pictureHeight <= 0 || boundsWidth <= 0 || boundsHeight <= 0) {
    columns_.clear();
    rows_.clear();
    return;
  }
  columns_ = Taps(boundsWidth, pictureWidth, pictureWidth, boundsWidth);
  rows_ = Taps(boundsHeight, pictureHeight, pictureWidth, boundsWidth);
  blended_.assign(static_cast<std::size_t>(pictureWidth), 0);
}

bool PictureScaler::Fits(int pictureWidth, int pictureHeight, int boundsWidth,
                         int boundsHeight) const {
  return pictureWidth == pictureWidth_ && pictureHeight == pictureHeight_ &&
         boundsWidth == BoundsWidth() && boundsHeight == BoundsHeight();
}

void PictureScaler::Scale(const std::uint32_t* picture, std::ptrdiff_t pictureStride,
                          const plat::Rect& area, std::uint32_t* out,
                          std::ptrdiff_t outStride) const {
  const plat::Rect cut = Cut(area, BoundsWidth(), BoundsHeight());
  if (cut.Empty()) return;
  out += (cut.top - area.top) * outStride + (cut.left - area.left);
  const Tap* columns = columns_.data();
  // The picture columns this area reads.
  const int from = columns[cut.left].first;
  const int to = columns[cut.right - 1].second + 1;
  std::uint32_t* blended = blended_.data();

  for (int y = cut.top; y < cut.bottom; ++y, out += outStride) {
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = picture + row.first * pictureStride;
    const std::uint32_t* source = upper;  // indexed by picture column
    if (row.weight != 0) {
      const std::uint32_t* lower = picture + row.second * pictureStride;
      for (int c = from; c < to; ++c) blended[c] = Mix(upper[c], lower[c], row.weight);
      source = blended;
    }
    std::uint32_t* o = out;
    for (int x = cut.left; x < cut.right; ++x) {
      const Tap& t = columns[x];
      *o++ = Mix(source[t.first], source[t.second], t.weight);
    }
  }
}

plat::Rect PictureScaler::Footprint(const plat::Rect& changed) const {
  const plat::Rect c = Cut(changed, pictureWidth_, pictureHeight_);
  if (c.Empty() || columns_.empty()) return {};
  // A pixel reads first, and second only where it has weight; both grow
  // with the pixel's position, so each axis gives one run of pixels.
  const auto span = [](const std::vector<Tap>& taps, int lo, int hi) {
    const auto last = [](const Tap& t) { return t.weight != 0 ? t.second : t.first; };
    const auto begin = std::partition_point(taps.begin(), taps.end(),
                                            [&](const Tap& t) { return last(t) < lo; });
    const auto end = std::partition_point(begin, taps.end(),
                                          [&](const Tap& t) { return t.first < hi; });
    return std::pair{static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
  };
  const auto [left, right] = span(columns_, c.left, c.right);
  const auto [top, bottom] = span(rows_, c.top, c.bottom);
  const plat::Rect r{left, top, right, bottom};
  return r.Empty() ? plat::Rect{} : r;
}
