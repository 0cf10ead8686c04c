// The picture scaled onto the screen: bilinear, in integer arithmetic, so
// every build on every platform gives the same bytes.
//
// Pixels are 32-bit words 0xXXRRGGBB (B, G, R, X in memory on a little-endian
// machine), as both Qt's RGB32 images and 32-bit Windows DIBs hold them. The
// X byte of the picture is ignored; every computed pixel has it at 0xFF.
//
// Every pixel of the bounds maps to the picture by the one scale
// boundsWidth / pictureWidth, on both axes, pixel centres on pixel centres.
// A pixel depends on nothing but its own position, so any rectangle of the
// bounds computed on its own gives the same pixels as the whole frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"

class PictureScaler {
 public:
  // The picture of pictureWidth x pictureHeight pixels shown in bounds of
  // boundsWidth x boundsHeight. The tables for the size are made here, once.
  void SetSize(int pictureWidth, int pictureHeight, int boundsWidth, int boundsHeight);
  int BoundsWidth() const { return static_cast<int>(columns_.size()); }
  int BoundsHeight() const { return static_cast<int>(rows_.size()); }
  bool Fits(int pictureWidth, int pictureHeight, int boundsWidth, int boundsHeight) const;

  // Computes area (pixels of the bounds, cut to them) of the scaled picture.
  // picture: its first pixel, pictureStride pixels from one row to the next.
  // out: where area's top-left pixel goes, outStride pixels per row.
  void Scale(const std::uint32_t* picture, std::ptrdiff_t pictureStride, const plat::Rect& area,
             std::uint32_t* out, std::ptrdiff_t outStride) const;

  // The pixels of the bounds that read any picture pixel inside changed:
  // changing the picture there changes nothing on screen outside it.
  plat::Rect Footprint(const plat::Rect& changed) const;

 private:
  // Where one pixel of the bounds reads the picture along one axis: first
  // and first + 1, the second with weight/256 (at the far edge the weight
  // is 0, and first + 1 reads a copy of first).
  struct Taps {
    std::vector<std::int32_t> first;
    std::vector<std::uint32_t> weight;
    // 256 - weight four times, then weight four times: one per colour lane
    // of the two pixels a blend reads.
    std::vector<std::uint16_t> lanes;
    std::size_t size() const { return first.size(); }
  };
  static Taps MakeTaps(int count, int pictureSize, int pictureWidth, int boundsWidth);

  // For each picture column (row): the first pixel of the bounds that reads
  // it, and the one after the last.
  struct Readers {
    std::vector<std::int32_t> begin, end;
  };
  static Readers MakeReaders(const Taps& taps, int pictureSize);

  int pictureWidth_ = 0, pictureHeight_ = 0;
  Taps columns_, rows_;
  Readers columnReaders_, rowReaders_;
  // One row of picture columns blended vertically, each colour in a 16-bit
  // lane of its own, with one column more for the far edge; reused.
  mutable std::vector<std::uint64_t> blended_;
};
