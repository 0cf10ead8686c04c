#include "scaler.h"

#include <algorithm>

// The same integer sums, two pixels at a time, where the processor has the
// vector unit every x86-64 processor has.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CLOCKSAVER_SSE2 1
#endif

namespace {

// A pixel's three colours spread to 16-bit lanes of a 64-bit word (blue,
// green, red from the bottom), and back. 255 * 256 + 128 fits a lane, so a
// weighted sum of two pixels never spills into the next lane.
constexpr std::uint64_t kLanes = 0x000000FF00FF00FFull;
constexpr std::uint64_t kHalf = 0x0000008000800080ull;  // rounds every lane

inline std::uint64_t Spread(std::uint32_t p) {
  return (p & 0xFFull) | (std::uint64_t{p & 0xFF00u} << 8) | (std::uint64_t{p & 0xFF0000u} << 16);
}

inline std::uint32_t Pack(std::uint64_t v) {
  return static_cast<std::uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000)) |
         0xFF000000u;
}

// (a * (256 - w) + b * w) / 256, rounded, in every lane.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b, std::uint64_t w) {
  return ((a * (256 - w) + b * w + kHalf) >> 8) & kLanes;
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

// blended[c] := the blend of upper[c] and lower[c], for c in [from, to).
void BlendRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight,
               int from, int to, std::uint64_t* blended) {
  int c = from;
#ifdef CLOCKSAVER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);  // no top byte
  const __m128i half = _mm_set1_epi16(128);
  const __m128i wu = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i wl = _mm_set1_epi16(static_cast<short>(weight));
  for (; c + 1 < to; c += 2) {
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + c)), zero);
    const __m128i l = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + c)), zero);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(u, wu), _mm_mullo_epi16(l, wl)), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + c), _mm_and_si128(_mm_srli_epi16(sum, 8), keep));
  }
#endif
  for (; c < to; ++c) blended[c] = Mix(Spread(upper[c]), Spread(lower[c]), weight);
}

// out[x] := the blend of blended[first[x]] and the column after it.
void BlendColumns(const std::uint64_t* blended, const std::int32_t* first,
                  const std::uint32_t* weight, const std::uint16_t* lanes, int width,
                  std::uint32_t* out) {
  int x = 0;
#ifdef CLOCKSAVER_SSE2
  const __m128i half = _mm_set1_epi16(128);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 1 < width; x += 2) {
    const auto pair = [&](int i) {
      const __m128i ab = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + first[i]));
      return _mm_mullo_epi16(ab, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 8 * i)));
    };
    const __m128i p = pair(x), q = pair(x + 1);
    // The left halves hold a * (256 - w), the right ones b * w.
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q)), half);
    const __m128i eight = _mm_srli_epi16(sum, 8);
    const __m128i bytes = _mm_packus_epi16(eight, eight);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(bytes, opaque));
  }
#else
  (void)lanes;
#endif
  for (; x < width; ++x) {
    const std::uint64_t* pair = blended + first[x];
    out[x] = Pack(Mix(pair[0], pair[1], weight[x]));
  }
}

}  // namespace

PictureScaler::Taps PictureScaler::MakeTaps(int count, int pictureSize, int pictureWidth,
                                            int boundsWidth) {
  Taps taps;
  taps.first.resize(static_cast<std::size_t>(std::max(count, 0)));
  taps.weight.resize(taps.first.size());
  const std::int64_t den = 2 * std::int64_t{boundsWidth};
  for (int i = 0; i < count; ++i) {
    // The centre of pixel i, (i + 1/2) * pictureWidth / boundsWidth - 1/2
    // picture pixels, in 1/256 of a pixel, rounded down.
    const std::int64_t num = ((2 * std::int64_t{i} + 1) * pictureWidth - boundsWidth) * 256;
    const std::int64_t at = FloorDiv(num, den);
    std::int32_t first = 0;
    std::uint32_t weight = 0;
    if (at >= 0 && (at >> 8) >= pictureSize - 1) {
      first = pictureSize - 1;
    } else if (at >= 0) {
      first = static_cast<std::int32_t>(at >> 8);
      weight = static_cast<std::uint32_t>(at & 255);
    }
    taps.first[static_cast<std::size_t>(i)] = first;
    taps.weight[static_cast<std::size_t>(i)] = weight;
    for (int lane = 0; lane < 4; ++lane) {
      taps.lanes.push_back(static_cast<std::uint16_t>(256 - weight));
    }
    for (int lane = 0; lane < 4; ++lane) taps.lanes.push_back(static_cast<std::uint16_t>(weight));
  }
  return taps;
}

PictureScaler::Readers PictureScaler::MakeReaders(const Taps& taps, int pictureSize) {
  // A pixel reads first, and first + 1 only where that has weight; both
  // grow with the pixel's position, so the readers of a column are one run.
  Readers readers;
  readers.begin.assign(static_cast<std::size_t>(pictureSize), 0);
  readers.end.assign(static_cast<std::size_t>(pictureSize), 0);
  std::vector<bool> seen(static_cast<std::size_t>(pictureSize), false);
  const auto read = [&](std::int32_t column, int pixel) {
    const auto c = static_cast<std::size_t>(column);
    if (!seen[c]) readers.begin[c] = pixel;
    seen[c] = true;
    readers.end[c] = pixel + 1;
  };
  for (std::size_t i = 0; i < taps.size(); ++i) {
    read(taps.first[i], static_cast<int>(i));
    if (taps.weight[i] != 0) read(taps.first[i] + 1, static_cast<int>(i));
  }
  // A column nobody reads (shrinking) reads as an empty run where it lies.
  int next = static_cast<int>(taps.size());
  for (int c = pictureSize - 1; c >= 0; --c) {
    const auto i = static_cast<std::size_t>(c);
    if (seen[i]) {
      next = readers.begin[i];
    } else {
      readers.begin[i] = readers.end[i] = next;
    }
  }
  return readers;
}

void PictureScaler::SetSize(int pictureWidth, int pictureHeight, int boundsWidth, int boundsHeight) {
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  if (pictureWidth <= 0 || pictureHeight <= 0 || boundsWidth <= 0 || boundsHeight <= 0) {
    columns_ = {};
    rows_ = {};
    columnReaders_ = {};
    rowReaders_ = {};
    return;
  }
  columns_ = MakeTaps(boundsWidth, pictureWidth, pictureWidth, boundsWidth);
  rows_ = MakeTaps(boundsHeight, pictureHeight, pictureWidth, boundsWidth);
  columnReaders_ = MakeReaders(columns_, pictureWidth);
  rowReaders_ = MakeReaders(rows_, pictureHeight);
  blended_.assign(static_cast<std::size_t>(pictureWidth) + 1, 0);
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
  const std::int32_t* first = columns_.first.data() + cut.left;
  const std::uint32_t* weight = columns_.weight.data() + cut.left;
  const int width = cut.Width();
  // The picture columns this area reads; the one past the last is a copy.
  const int from = first[0];
  const int to = std::min(first[width - 1] + 2, pictureWidth_);
  std::uint64_t* blended = blended_.data();

  for (int y = cut.top; y < cut.bottom; ++y, out += outStride) {
    const auto row = static_cast<std::size_t>(y);
    const std::uint32_t* upper = picture + rows_.first[row] * pictureStride;
    // The last row has no weight below it and reads itself.
    const std::uint32_t* lower = rows_.weight[row] != 0 ? upper + pictureStride : upper;
    BlendRows(upper, lower, rows_.weight[row], from, to, blended);
    blended[to] = blended[to - 1];
    BlendColumns(blended, first, weight, columns_.lanes.data() + 8 * cut.left, width, out);
  }
}

plat::Rect PictureScaler::Footprint(const plat::Rect& changed) const {
  const plat::Rect c = Cut(changed, pictureWidth_, pictureHeight_);
  if (c.Empty() || columns_.size() == 0) return {};
  const plat::Rect r{columnReaders_.begin[static_cast<std::size_t>(c.left)],
                     rowReaders_.begin[static_cast<std::size_t>(c.top)],
                     columnReaders_.end[static_cast<std::size_t>(c.right - 1)],
                     rowReaders_.end[static_cast<std::size_t>(c.bottom - 1)]};
  return r.Empty() ? plat::Rect{} : r;
}
