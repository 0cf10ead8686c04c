// The union of the screen rectangles a refresh touches, as few disjoint
// rectangles, so overlapping pieces are computed and sent only once.
#pragma once

#include <vector>

#include "platform.h"

class DamageBands {
 public:
  // Rows are grouped in bands of this many; within a band the columns are
  // kept exactly.
  static constexpr int kBandHeight = 8;

  // The area the rectangles are cut to; empties the set.
  void SetSize(int width, int height);
  void Add(const plat::Rect& area);
  bool Empty() const { return empty_; }
  void Clear();

  // The union as rectangles sorted by top, then left; they neither overlap
  // nor touch side by side, and all of a band have its top and height (the
  // order a Qt region or a Windows region takes as it is).
  std::vector<plat::Rect> Rects() const;

 private:
  struct Run {
    int left, right;
  };
  int width_ = 0, height_ = 0;
  bool empty_ = true;
  int firstBand_ = 0, lastBand_ = -1;  // bands holding runs
  std::vector<std::vector<Run>> bands_;
};
