/*
 * Collects changed areas as sorted column runs per band of rows and turns them back into
 * rectangles. SetSize must come first, since Add cuts each area to that size and drops one left
 * empty. firstBand_ and lastBand_ bound the bands in use, so Clear and Rects skip the rest.
 */
#include "damage.h"

#include <algorithm>

void DamageBands::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Rounded up: 20 rows give 3 bands, the last one short.
  bands_.assign(static_cast<std::size_t>((height_ + kBandHeight - 1) / kBandHeight), {});
  empty_ = true;
  firstBand_ = 0;
  lastBand_ = -1;
}

void DamageBands::Clear() {
  for (int b = firstBand_; b <= lastBand_; ++b) bands_[static_cast<std::size_t>(b)].clear();
  empty_ = true;
  firstBand_ = 0;
  lastBand_ = -1;
}

void DamageBands::Add(const plat::Rect& area) {
  const plat::Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width_),
                     std::min(area.bottom, height_)};
  if (r.Empty()) return;
  // The bottom is exclusive, so top 8 and bottom 16 lie in band 1 alone.
  const int first = r.top / kBandHeight, last = (r.bottom - 1) / kBandHeight;
  if (empty_) {
    firstBand_ = first;
    lastBand_ = last;
  } else {
    firstBand_ = std::min(firstBand_, first);
    lastBand_ = std::max(lastBand_, last);
  }
  empty_ = false;
  for (int b = first; b <= last; ++b) {
    std::vector<Run>& runs = bands_[static_cast<std::size_t>(b)];
    // Runs stay sorted and apart: swallow every run that overlaps or
    // touches the new one.
    Run merged{r.left, r.right};
    // Strictly less, so a run ending at 10 joins one starting there.
    auto it = std::lower_bound(runs.begin(), runs.end(), merged.left,
                               [](const Run& run, int left) { return run.right < left; });
    auto end = it;
    // With 0-10 and 20-30 held, adding 10-20 swallows both and leaves 0-30.
    while (end != runs.end() && end->left <= merged.right) {
      merged.left = std::min(merged.left, end->left);
      merged.right = std::max(merged.right, end->right);
      ++end;
    }
    it = runs.erase(it, end);
    runs.insert(it, merged);
  }
}

std::vector<plat::Rect> DamageBands::Rects() const {
  std::vector<plat::Rect> rects;
  for (int b = firstBand_; b <= lastBand_; ++b) {
    const int top = b * kBandHeight, bottom = std::min(top + kBandHeight, height_);
    for (const Run& run : bands_[static_cast<std::size_t>(b)]) {
      rects.push_back({run.left, top, run.right, bottom});
    }
  }
  return rects;
}
